// The camera's numbered conditions, actions and expressions. Game files store these
// numbers: a row never moves. Shared node rows are numbered here with at().
#include <iterator>
#include <string_view>

#include "camera/camera.h"
#include "camera/projection.h"
#include "camera/queries.h"
#include "camera/stack.h"
#include "framework/ace.h"
#include "node/rows.h"

namespace ombrix::camera {
namespace {

using node::at;
using Node = node::NodeRows<CameraNode>;
using Coll = node::CollisionRows<CameraNode>;
constexpr auto E = ConditionFlags::Evaluated;
constexpr auto kInt = ResultKind::Integer;
constexpr auto kFloat = ResultKind::Float;
constexpr auto kText = ResultKind::String;
constexpr auto View = EngineCommand::GetViewMatrix;
constexpr auto Projection = EngineCommand::GetProjectionMatrix;

// clang-format off
constexpr ConditionRow kConditions[] = {
  //  no  flags text                                        parameters                                routine
  {    0, E,   "%o : Added to Ombrix Engine (%0) stack",   {Int("Enter Ombrix Engine Fixed Value")}, condition<addedToStack>},
  at(  1, Node::hasParentNode),
  at(  2, Node::compareXPosition),
  at(  3, Node::compareYPosition),
  at(  4, Node::compareZPosition),
  at(  5, Node::isVisible),
  at(  6, Node::isDrawingDebugData),
  {    7, E,   "%o : Binds Target and Rotation",           {},                                       condition<bindsTargetAndRotation>},
  at(  8, Coll::usesCollisions),
  at(  9, Coll::hasCollided),
  at( 10, Node::isTrulyVisible),
  // Raised as an event by the collision report all the same.
  at( 11, Coll::hasCollidedWith, E),
};

constexpr ActionRow kActions[] = {
  //  no  text                                          parameters                                                                   routine
  {    0, "Add to Ombrix Engine (%0) stack",           {Object("Select Ombrix Engine object")},                                     action<addToStack>},
  {    1, "Insert in Ombrix Engine (%0) stack at %1",  {Object("Select Ombrix Engine object"), Int("Enter index in stack")},        action<insertInStack>},
  {    2, "Remove from Ombrix Engine (%0) stack at %1", {Object("Select Ombrix Engine object"), Int("Enter index in stack")},       action<removeFromStackAt>},
  {    3, "Remove all from Ombrix Engine (%0) stack",  {Object("Select Ombrix Engine object")},                                     action<removeAllFromStack>},
  at(  4, Node::setParentNode),
  at(  5, Node::setXCoordinate),
  at(  6, Node::setYCoordinate),
  at(  7, Node::setZCoordinate),
  at(  8, Node::setXAngle),  // these three also mark the rotation as set last (CameraNode::onAngleSet)
  at(  9, Node::setYAngle),
  at( 10, Node::setZAngle),
  at( 11, Node::setXScale),
  at( 12, Node::setYScale),
  at( 13, Node::setZScale),
  at( 14, Node::show),
  at( 15, Node::hide),
  at( 16, Node::setVisibility),
  at( 17, Node::cullingBox),
  at( 18, Node::cullingFrustumBox),
  at( 19, Node::cullingFrustumSphere),
  at( 20, Node::cullingOff),
  at( 21, Node::setCulling),
  at( 22, Node::debugOff),
  at( 23, Node::debugOn),
  at( 24, Node::setDebug),
  {   25, "Set X Target to %0",                        {Float("Enter X Target (decimal accepted)")},                                action<setTargetComponent<0>>},
  {   26, "Set Y Target to %0",                        {Float("Enter Y Target (decimal accepted)")},                                action<setTargetComponent<1>>},
  {   27, "Set Z Target to %0",                        {Float("Enter Z Target (decimal accepted)")},                                action<setTargetComponent<2>>},
  {   28, "Set Up Vector X Position to %0",            {Float("Enter X Position (decimal accepted)")},                              action<setUpVectorComponent<0>>},
  {   29, "Set Up Vector Y Position to %0",            {Float("Enter Y Position (decimal accepted)")},                              action<setUpVectorComponent<1>>},
  {   30, "Set Up Vector Z Position to %0",            {Float("Enter Z Position (decimal accepted)")},                              action<setUpVectorComponent<2>>},
  {   31, "Set Field of View to %0",                   {Float("Enter FOV (default: 72)")},                                          action<setFieldOfView>},
  {   32, "Set Aspect Ratio to %0",                    {Float("Enter Aspect Ratio (default: 4.0 / 3.0)")},                          action<setDecimal<&CameraRunData::aspectRatio>>},
  {   33, "Set Near Clipping Plane to %0",             {Float("Enter Near Clipping Plane (default: 1.0)")},                         action<setDecimal<&CameraRunData::nearPlane>>},
  {   34, "Set Far Clipping Plane to %0",              {Float("Enter Far Clipping Plane (default: 2000.0)")},                       action<setDecimal<&CameraRunData::farPlane>>},
  {   35, "Bind Target And Rotation: Off",             {},                                                                          action<setBind<0>>},
  {   36, "Bind Target And Rotation: On",              {},                                                                          action<setBind<1>>},
  {   37, "Bind Target And Rotation: %0",              {Int("Set Bind Target And Rotation (0 = Off, 1 = On)")},                     action<setBindSwitch>},
  at( 38, Coll::useCollisionsOn),
  at( 39, Coll::useCollisionsOff),
  at( 40, Coll::setUseCollisions),
  at( 41, Coll::setCollisionXRadius),
  at( 42, Coll::setCollisionYRadius),
  at( 43, Coll::setCollisionZRadius),
  at( 44, Coll::setCollisionXTranslation),
  at( 45, Coll::setCollisionYTranslation),
  at( 46, Coll::setCollisionZTranslation),
  {   47, "Set Object's Width %0",                     {Int("Enter Width")},                                                        action<setObjectWidth>},
  {   48, "Set Object's Height %0",                    {Int("Enter Height")},                                                       action<setObjectHeight>},
  at( 49, Node::setPosition),
  at( 50, Node::setRotation),  // leaves the last-set marker alone
  at( 51, Node::setScale),
  {   52, "Set Target to %0, %1, %2",                  {Float("Enter X Target (decimal accepted)"), Float("Enter Y Target (decimal accepted)"), Float("Enter Z Target (decimal accepted)")}, action<setTarget>},
  {   53, "Constant Mouse Pick: Off",                  {},                                                                          action<setPickFlag<&CameraRunData::constantPick, 0>>},
  {   54, "Constant Mouse Pick: On",                   {},                                                                          action<setPickFlag<&CameraRunData::constantPick, 1>>},
  {   55, "Mouse Pick Once",                           {},                                                                          action<setPickFlag<&CameraRunData::pickOnce, 1>>},
};

constexpr ExpressionRow kExpressions[] = {
  //  no  kind    text                            parameters                                  routine
  {    0, kText,  "CameraEngineStackIndicies$(",  {ExpInt("Enter Ombrix Engine Fixed Value")}, expression<stackIndices>},
  at(  1, Node::parentNode),
  at(  2, Node::xPosition),
  at(  3, Node::yPosition),
  at(  4, Node::zPosition),
  at(  5, Node::xRotation),
  at(  6, Node::yRotation),
  at(  7, Node::zRotation),
  at(  8, Node::xScale),
  at(  9, Node::yScale),
  at( 10, Node::zScale),
  // Registered as a decimal, but hands back the integer unmarked.
  at( 11, Node::autoCull, kFloat),
  {   12, kFloat, "XTarget(",                     {},                                         expression<targetComponent<0>>},
  {   13, kFloat, "YTarget(",                     {},                                         expression<targetComponent<1>>},
  {   14, kFloat, "ZTarget(",                     {},                                         expression<targetComponent<2>>},
  {   15, kFloat, "XUpVector(",                   {},                                         expression<upVectorComponent<0>>},
  {   16, kFloat, "YUpVector(",                   {},                                         expression<upVectorComponent<1>>},
  {   17, kFloat, "ZUpVector(",                   {},                                         expression<upVectorComponent<2>>},
  {   18, kFloat, "FOV(",                         {},                                         expression<fieldOfViewDegrees>},
  {   19, kFloat, "AspectRatio(",                 {},                                         expression<decimalSetting<&CameraRunData::aspectRatio>>},
  {   20, kFloat, "NearClipping(",                {},                                         expression<decimalSetting<&CameraRunData::nearPlane>>},
  {   21, kFloat, "FarClipping(",                 {},                                         expression<decimalSetting<&CameraRunData::farPlane>>},
  at( 22, Coll::collisionXRadius),
  at( 23, Coll::collisionYRadius),
  at( 24, Coll::collisionZRadius),
  at( 25, Coll::collisionXTranslation),
  at( 26, Coll::collisionYTranslation),
  at( 27, Coll::collisionZTranslation),
  at( 28, Coll::xCollisionIntersection),
  at( 29, Coll::yCollisionIntersection),
  at( 30, Coll::zCollisionIntersection),
  at( 31, Node::absoluteXPosition),
  at( 32, Node::absoluteYPosition),
  at( 33, Node::absoluteZPosition),
  at( 34, Node::absoluteXRotation),
  at( 35, Node::absoluteYRotation),
  at( 36, Node::absoluteZRotation),
  at( 37, Node::absoluteXScale),
  at( 38, Node::absoluteYScale),
  at( 39, Node::absoluteZScale),
  {   40, kInt,   "ViewMatrix(",                  {},                                         expression<matrixAddressOf<View>>},
  {   41, kInt,   "ProjectionMatrix(",            {},                                         expression<matrixAddressOf<Projection>>},
  {   42, kText,  "ViewMatrix$(",                 {},                                         expression<matrixTextOf<View>>},
  {   43, kText,  "ProjectionMatrix$(",           {},                                         expression<matrixTextOf<Projection>>},
  {   44, kInt,   "ObjWidth(",                    {},                                         expression<objectWidth>},
  {   45, kInt,   "ObjHeight(",                   {},                                         expression<objectHeight>},
  at( 46, Coll::fvLastCollision),
  at( 47, Coll::xCollisionLocation),
  at( 48, Coll::yCollisionLocation),
  at( 49, Coll::zCollisionLocation),
  at( 50, Coll::xCollisionTargetLocation),
  at( 51, Coll::yCollisionTargetLocation),
  at( 52, Coll::zCollisionTargetLocation),
  {   53, kInt,   "MousePickFV(",                 {},                                         expression<pickFixedValue>},
  {   54, kFloat, "MousePickX(",                  {},                                         expression<pickPointComponent<0>>},
  {   55, kFloat, "MousePickY(",                  {},                                         expression<pickPointComponent<1>>},
  {   56, kFloat, "MousePickZ(",                  {},                                         expression<pickPointComponent<2>>},
  {   57, kText,  "MousePickName$(",              {},                                         expression<pickName>},
  {   58, kFloat, "GetFPS(",                      {},                                         expression<statistic<&CameraRunData::framesPerSecond>>},
  {   59, kFloat, "GetTri(",                      {},                                         expression<statistic<&CameraRunData::trianglesDrawn>>},
};
// clang-format on

constexpr bool textIs(const char* text, std::string_view expected) { return std::string_view(text) == expected; }

static_assert(numberedInOrder(kConditions) && std::size(kConditions) == 12);
static_assert(numberedInOrder(kActions) && std::size(kActions) == 56);
static_assert(numberedInOrder(kExpressions) && std::size(kExpressions) == 60);
static_assert(textIs(kConditions[0].text, "%o : Added to Ombrix Engine (%0) stack"));
static_assert(textIs(kConditions[11].text, "%o : Has collided with node: %0"));
static_assert(textIs(kActions[0].text, "Add to Ombrix Engine (%0) stack"));
static_assert(textIs(kActions[3].text, "Remove all from Ombrix Engine (%0) stack"));
static_assert(textIs(kActions[4].text, "Set Parent Node to %0"));
static_assert(textIs(kActions[24].text, "Draw Debug Data: %0"));
static_assert(textIs(kActions[25].text, "Set X Target to %0"));
static_assert(textIs(kActions[37].text, "Bind Target And Rotation: %0"));
static_assert(textIs(kActions[38].text, "Use Collisions: On"));
static_assert(textIs(kActions[46].text, "Set Collision Z Translation to %0"));
static_assert(textIs(kActions[49].text, "Set Position to %0, %1, %2"));
static_assert(textIs(kActions[55].text, "Mouse Pick Once"));
static_assert(textIs(kExpressions[0].text, "CameraEngineStackIndicies$("));
static_assert(textIs(kExpressions[11].text, "AutoCull("));
static_assert(textIs(kExpressions[22].text, "CollisionXRadius("));
static_assert(textIs(kExpressions[30].text, "ZCollisionIntersection("));
static_assert(textIs(kExpressions[31].text, "AbsoluteXPosition("));
static_assert(textIs(kExpressions[39].text, "AbsoluteZScale("));
static_assert(textIs(kExpressions[46].text, "FVLastCollision("));
static_assert(textIs(kExpressions[52].text, "ZCollisionTargetLocation("));
static_assert(textIs(kExpressions[59].text, "GetTri("));

// Built at static initialisation, before the library's load notification.
AceRegistry gRegistry(kConditions, kActions, kExpressions);

}  // namespace

AceRegistry& registry() { return gRegistry; }

}  // namespace ombrix::camera
