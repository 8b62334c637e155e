// The camera's numbered conditions, actions and expressions. Game files store these
// numbers: a row never moves. Shared node rows are numbered here with at().
#include <iterator>
#include <string_view>

#include "camera/routines.h"
#include "framework/ace.h"
#include "node/rows.h"

namespace ombrix::camera {
namespace {

using node::at;
using Node = node::NodeRows<CameraNode>;
using Coll = node::CollisionRows<CameraNode>;
// Fills the flags column of rows 0 and 7, which the camera defines itself. Row 11 hands it to at()
// as a third argument to set the flag for this table; the other shared conditions are placed with
// their number and nothing else.
constexpr auto E = ConditionFlags::Evaluated;
// Marks whole-number results. The two matrix addresses of rows 40 and 41 go out under this kind
// too, so a caller gets the address as a plain integer; the same matrices as text are rows 42 and
// 43.
constexpr auto kInt = ResultKind::Integer;
// Marks decimal results. Rows 58 and 59 use it for the frame rate and the triangle count, so both
// leave as decimals although a triangle count is whole. Row 11 passes it to at() as a third
// argument, to set the kind for this table.
constexpr auto kFloat = ResultKind::Float;
// Marks text results. The four rows that use it, 0, 42, 43 and 57, end their text in $( while the
// integer and decimal rows written out in this table end in a bare parenthesis. Keep kind and
// ending in step when adding a row.
constexpr auto kText = ResultKind::String;
// Template argument that picks the engine command for a shared routine: matrixAddressOf<View>
// serves row 40 and matrixTextOf<View> row 42, so address and text name the same command. That
// command's row in engine/commands.cpp carries a single slot, a node handle, and answers with an
// address.
constexpr auto View = EngineCommand::GetViewMatrix;
// The same two routines with the projection command, for rows 41 and 43. Swapping View and
// Projection in a row would still compile and pass the assertions below, since those compare
// numbers, counts and texts but not routines.
constexpr auto Projection = EngineCommand::GetProjectionMatrix;

// clang-format off
constexpr ConditionRow kConditions[] = {
  //  no  flags text                                        parameters                                routine
  {    0, E,   "%o : Added to Ombrix Engine (%0) stack",   {Int("Enter Ombrix Engine Fixed Value")}, condition<addedToStack>, "True when the engine with that fixed value has the camera in its camera stack, whatever engine the camera itself holds; false for a value that names no engine."},
  at(  1, Node::hasParentNode),
  at(  2, Node::compareXPosition),
  at(  3, Node::compareYPosition),
  at(  4, Node::compareZPosition),
  at(  5, Node::isVisible),
  at(  6, Node::isDrawingDebugData),
  {    7, E,   "%o : Binds Target and Rotation",           {},                                       condition<bindsTargetAndRotation>, "True when the camera binds its target to its rotation."},
  at(  8, Coll::usesCollisions),
  at(  9, Coll::hasCollided),
  at( 10, Node::isTrulyVisible),
  // Raised by the collision report all the same, which no event of an evaluated row hears.
  at( 11, Coll::hasCollidedWith, E, "True while collisions are on and a recorded collision names the node with that fixed value; the camera's row is tested whenever its event is read, not raised as an event."),
};

// The place in this array is the number, so a new action goes after row 55 and raises the count
// asserted below. Placeholders follow the parameter list: in row 1, %0 is the engine object and %1
// the stack index. Rows that differ by an axis or a fixed value share a routine through a template
// argument: rows 25, 26 and 27 are setTargetComponent<0>, <1> and <2>, and rows 35 and 36 are
// setBind<0> and setBind<1>, while row 37 takes its value as a parameter.
constexpr ActionRow kActions[] = {
  //  no  text                                          parameters                                                                   routine
  {    0, "Add to Ombrix Engine (%0) stack",           {Object("Select Ombrix Engine object")},                                     action<addToStack>, "Adds the camera to the selected engine's scene and to the end of its camera stack; an object that is no engine changes nothing."},
  {    1, "Insert in Ombrix Engine (%0) stack at %1",  {Object("Select Ombrix Engine object"), Int("Enter index in stack")},        action<insertInStack>, "Adds the camera to the selected engine's scene and puts it in its camera stack at that index (-1, or an index past the end, appends), and records the engine; an object that is no engine changes nothing."},
  {    2, "Remove from Ombrix Engine (%0) stack at %1", {Object("Select Ombrix Engine object"), Int("Enter index in stack")},       action<removeFromStackAt>, "Takes the camera's node out of the selected engine's scene and has the engine remove the stack entry at that index, whichever camera stands there; the camera's other places draw nothing until a setter brings its node back, the engine stays recorded, and an object that is no engine changes nothing."},
  {    3, "Remove all from Ombrix Engine (%0) stack",  {Object("Select Ombrix Engine object")},                                     action<removeAllFromStack>, "Takes the camera out of the selected engine's scene and every place of its camera stack, and forgets the camera's engine; an object that is no engine changes nothing."},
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
  {   25, "Set X Target to %0",                        {Float("Enter X Target (decimal accepted)")},                                action<setTargetComponent<0>>, "Stores the target's X and, in an engine, marks the target as set last and tells the engine; a camera in no engine only stores it."},
  {   26, "Set Y Target to %0",                        {Float("Enter Y Target (decimal accepted)")},                                action<setTargetComponent<1>>, "Stores the target's Y and, in an engine, marks the target as set last and tells the engine; a camera in no engine only stores it."},
  {   27, "Set Z Target to %0",                        {Float("Enter Z Target (decimal accepted)")},                                action<setTargetComponent<2>>, "Stores the target's Z and, in an engine, marks the target as set last and tells the engine; a camera in no engine only stores it."},
  {   28, "Set Up Vector X Position to %0",            {Float("Enter X Position (decimal accepted)")},                              action<setUpVectorComponent<0>>, "Stores the up vector's X and tells the camera's engine; a camera in no engine only stores it."},
  {   29, "Set Up Vector Y Position to %0",            {Float("Enter Y Position (decimal accepted)")},                              action<setUpVectorComponent<1>>, "Stores the up vector's Y and tells the camera's engine; a camera in no engine only stores it."},
  {   30, "Set Up Vector Z Position to %0",            {Float("Enter Z Position (decimal accepted)")},                              action<setUpVectorComponent<2>>, "Stores the up vector's Z and tells the camera's engine; a camera in no engine only stores it."},
  {   31, "Set Field of View to %0",                   {Float("Enter FOV (default: 72)")},                                          action<setFieldOfView>, "Takes the field of view in degrees, stores it in radians and tells the camera's engine; a camera in no engine only stores it."},
  {   32, "Set Aspect Ratio to %0",                    {Float("Enter Aspect Ratio (default: 4.0 / 3.0)")},                          action<setDecimal<&CameraRunData::aspectRatio>>, "Stores the aspect ratio as given and tells the camera's engine; a camera in no engine only stores it."},
  {   33, "Set Near Clipping Plane to %0",             {Float("Enter Near Clipping Plane (default: 1.0)")},                         action<setDecimal<&CameraRunData::nearPlane>>, "Stores the near clipping plane as given and tells the camera's engine; a camera in no engine only stores it."},
  {   34, "Set Far Clipping Plane to %0",              {Float("Enter Far Clipping Plane (default: 2000.0)")},                       action<setDecimal<&CameraRunData::farPlane>>, "Stores the far clipping plane as given and tells the camera's engine; a camera in no engine only stores it."},
  {   35, "Bind Target And Rotation: Off",             {},                                                                          action<setBind<0>>, "Stops binding the target to the rotation and tells the camera's engine; a camera in no engine only stores it."},
  {   36, "Bind Target And Rotation: On",              {},                                                                          action<setBind<1>>, "Binds the target to the rotation and tells the camera's engine; a camera in no engine only stores it."},
  {   37, "Bind Target And Rotation: %0",              {Int("Set Bind Target And Rotation (0 = Off, 1 = On)")},                     action<setBindSwitch>, "Binds the target to the rotation for any value but 0, not for 0, then tells the camera's engine; a camera in no engine only stores it."},
  at( 38, Coll::useCollisionsOn),
  at( 39, Coll::useCollisionsOff),
  at( 40, Coll::setUseCollisions),
  at( 41, Coll::setCollisionXRadius),
  at( 42, Coll::setCollisionYRadius),
  at( 43, Coll::setCollisionZRadius),
  at( 44, Coll::setCollisionXTranslation),
  at( 45, Coll::setCollisionYTranslation),
  at( 46, Coll::setCollisionZTranslation),
  {   47, "Set Object's Width %0",                     {Int("Enter Width")},                                                        action<setObjectWidth>, "Sets the object's width in the frame, and the width that window scaling starts from; nothing is sent: the engine reads the camera's rectangle at its next frame."},
  {   48, "Set Object's Height %0",                    {Int("Enter Height")},                                                       action<setObjectHeight>, "Sets the object's height in the frame, and the height that window scaling starts from; nothing is sent: the engine reads the camera's rectangle at its next frame."},
  at( 49, Node::setPosition),
  at( 50, Node::setRotation),  // leaves the last-set marker alone
  at( 51, Node::setScale),
  {   52, "Set Target to %0, %1, %2",                  {Float("Enter X Target (decimal accepted)"), Float("Enter Y Target (decimal accepted)"), Float("Enter Z Target (decimal accepted)")}, action<setTarget>, "Stores the three target coordinates and, in an engine, marks the target as set last and tells the engine; a camera in no engine only stores it."},
  {   53, "Constant Mouse Pick: Off",                  {},                                                                          action<setPickFlag<&CameraRunData::constantPick, 0>>, "Stops the engine picking under the mouse every frame; a camera in no engine only stores it."},
  {   54, "Constant Mouse Pick: On",                   {},                                                                          action<setPickFlag<&CameraRunData::constantPick, 1>>, "Makes the engine pick the node under the mouse every frame; a camera in no engine only stores it."},
  {   55, "Mouse Pick Once",                           {},                                                                          action<setPickFlag<&CameraRunData::pickOnce, 1>>, "Makes the engine pick the node under the mouse once, at its next update; a camera in no engine only stores it."},
};

// A new expression goes after row 59. The vector rows reuse one routine with 0, 1 and 2 for X, Y
// and Z: rows 12 to 14 for the target, 15 to 17 for the up vector, 54 to 56 for the pick point.
// Plain settings name a member of CameraRunData instead: row 19 reads the aspectRatio that action
// 32 writes, row 20 the nearPlane of action 33 and row 21 the farPlane of action 34, so a change
// of member has to be made in both tables.
constexpr ExpressionRow kExpressions[] = {
  //  no  kind    text                            parameters                                  routine
  {    0, kText,  "CameraEngineStackIndicies$(",  {ExpInt("Enter Ombrix Engine Fixed Value")}, expression<stackIndices>, "The camera's places in the camera stack of the engine with that fixed value, as text; the empty text for a value that names no engine."},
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
  {   12, kFloat, "XTarget(",                     {},                                         expression<targetComponent<0>>, "The target's X, refreshed from the engine when the camera is in one; otherwise the stored value."},
  {   13, kFloat, "YTarget(",                     {},                                         expression<targetComponent<1>>, "The target's Y, refreshed from the engine when the camera is in one; otherwise the stored value."},
  {   14, kFloat, "ZTarget(",                     {},                                         expression<targetComponent<2>>, "The target's Z, refreshed from the engine when the camera is in one; otherwise the stored value."},
  {   15, kFloat, "XUpVector(",                   {},                                         expression<upVectorComponent<0>>, "The up vector's X as stored."},
  {   16, kFloat, "YUpVector(",                   {},                                         expression<upVectorComponent<1>>, "The up vector's Y as stored."},
  {   17, kFloat, "ZUpVector(",                   {},                                         expression<upVectorComponent<2>>, "The up vector's Z as stored."},
  {   18, kFloat, "FOV(",                         {},                                         expression<fieldOfViewDegrees>, "The field of view in degrees, from the stored radians."},
  {   19, kFloat, "AspectRatio(",                 {},                                         expression<decimalSetting<&CameraRunData::aspectRatio>>, "The aspect ratio as stored."},
  {   20, kFloat, "NearClipping(",                {},                                         expression<decimalSetting<&CameraRunData::nearPlane>>, "The near clipping plane as stored."},
  {   21, kFloat, "FarClipping(",                 {},                                         expression<decimalSetting<&CameraRunData::farPlane>>, "The far clipping plane as stored."},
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
  {   40, kInt,   "ViewMatrix(",                  {},                                         expression<matrixAddressOf<View>>, "The address of the engine's view matrix of the camera (sixteen floats); 0 for a camera in no engine."},
  {   41, kInt,   "ProjectionMatrix(",            {},                                         expression<matrixAddressOf<Projection>>, "The address of the engine's projection matrix of the camera (sixteen floats); 0 for a camera in no engine."},
  {   42, kText,  "ViewMatrix$(",                 {},                                         expression<matrixTextOf<View>>, "The engine's view matrix of the camera as sixteen comma-separated numbers; the empty text for a camera in no engine."},
  {   43, kText,  "ProjectionMatrix$(",           {},                                         expression<matrixTextOf<Projection>>, "The engine's projection matrix of the camera as sixteen comma-separated numbers; the empty text for a camera in no engine."},
  {   44, kInt,   "ObjWidth(",                    {},                                         expression<objectWidth>, "The object's width in the frame, as window scaling left it."},
  {   45, kInt,   "ObjHeight(",                   {},                                         expression<objectHeight>, "The object's height in the frame, as window scaling left it."},
  at( 46, Coll::fvLastCollision),
  at( 47, Coll::xCollisionLocation),
  at( 48, Coll::yCollisionLocation),
  at( 49, Coll::zCollisionLocation),
  at( 50, Coll::xCollisionTargetLocation),
  at( 51, Coll::yCollisionTargetLocation),
  at( 52, Coll::zCollisionTargetLocation),
  {   53, kInt,   "MousePickFV(",                 {},                                         expression<pickFixedValue>, "The fixed value of the node last picked under the mouse, after an update of a camera in an engine; otherwise the stored one."},
  {   54, kFloat, "MousePickX(",                  {},                                         expression<pickPointComponent<0>>, "The X of the point last picked under the mouse, after an update of a camera in an engine; otherwise the stored one."},
  {   55, kFloat, "MousePickY(",                  {},                                         expression<pickPointComponent<1>>, "The Y of the point last picked under the mouse, after an update of a camera in an engine; otherwise the stored one."},
  {   56, kFloat, "MousePickZ(",                  {},                                         expression<pickPointComponent<2>>, "The Z of the point last picked under the mouse, after an update of a camera in an engine; otherwise the stored one."},
  {   57, kText,  "MousePickName$(",              {},                                         expression<pickName>, "The name of the node last picked under the mouse, after an update of a camera in an engine; otherwise the stored one."},
  {   58, kFloat, "GetFPS(",                      {},                                         expression<statistic<&CameraRunData::framesPerSecond>>, "The engine's frames per second, as a decimal; a camera in an engine is updated first."},
  {   59, kFloat, "GetTri(",                      {},                                         expression<statistic<&CameraRunData::trianglesDrawn>>, "The triangles the engine drew in its last frame, over every visible camera of its stack (the same number in each camera), as a decimal; a camera in an engine is updated first."},
};
// clang-format on

constexpr bool textIs(const char* text, std::string_view expected) { return std::string_view(text) == expected; }

// Two checks that need each other: one looks at the numbers, the other at how many there are.
// Dropping the last row would leave 0 to 10 still in order, and the count of 12 is what stops the
// build. The highest number is one below the count, here 11.
static_assert(numberedInOrder(kConditions) && std::size(kConditions) == 12);
// 56 actions are the numbers 0 to 55. An appended action is number 56 and needs 57 here. Having to
// change the count by hand is also the moment to check that the new row stands at the end, since
// one slipped into the middle would renumber those behind it.
static_assert(numberedInOrder(kActions) && std::size(kActions) == 56);
// 60 expressions are the numbers 0 to 59, the camera's own rows and the shared ones counted
// together.
static_assert(numberedInOrder(kExpressions) && std::size(kExpressions) == 60);
// From here on chosen rows are pinned by their text. at() gives a shared row whatever number is
// written beside it, so a wrong row in the right place would pass the count and order checks. The
// comparison goes through string_view because == on two char pointers would compare addresses.
// This text holds both %o with the letter and %0 with the digit, which are different marks.
static_assert(textIs(kConditions[0].text, "%o : Added to Ombrix Engine (%0) stack"));
// The last condition is a shared collision row, so its text comes from node/rows.h. A change of
// wording there stops the build here.
static_assert(textIs(kConditions[11].text, "%o : Has collided with node: %0"));
// First of the four stack actions, which the camera defines itself.
static_assert(textIs(kActions[0].text, "Add to Ombrix Engine (%0) stack"));
// Last of the stack actions. Together with the next assertion it fixes the seam between the
// camera's own rows 0 to 3 and the shared node rows.
static_assert(textIs(kActions[3].text, "Remove all from Ombrix Engine (%0) stack"));
// First of the shared node actions, which run from 4 to 24 without a gap.
static_assert(textIs(kActions[4].text, "Set Parent Node to %0"));
// Last of that shared run. Pinning both ends catches a run that has slipped by one; the order
// between the ends rests on the list itself, for example X, Y, Z in rows 5 to 7.
static_assert(textIs(kActions[24].text, "Draw Debug Data: %0"));
// The camera's own rows resume here and run to 37. Were a shared row missing above, this text
// would stand at 24.
static_assert(textIs(kActions[25].text, "Set X Target to %0"));
// Last of that run, the form of the bind action that takes a parameter; rows 35 and 36 are its
// fixed off and on.
static_assert(textIs(kActions[37].text, "Bind Target And Rotation: %0"));
// First of the shared collision actions, which run from 38 to 46.
static_assert(textIs(kActions[38].text, "Use Collisions: On"));
// Last of the collision actions; the camera's own width and height follow as 47 and 48.
static_assert(textIs(kActions[46].text, "Set Collision Z Translation to %0"));
// Start of the three shared rows 49 to 51 that set a whole vector at once. They stand far from the
// single-axis rows 5 to 13, so look for both places when the shared setters change.
static_assert(textIs(kActions[49].text, "Set Position to %0, %1, %2"));
// The last action. An appended row leaves this assertion true and needs one of its own if its text
// is to be pinned.
static_assert(textIs(kActions[55].text, "Mouse Pick Once"));
// Pins the spelling Indicies exactly as registered, so correcting it in the row alone stops the
// build.
static_assert(textIs(kExpressions[0].text, "CameraEngineStackIndicies$("));
// Row 11 is placed with a kind of its own. This confirms that the changed kind leaves the text of
// the shared row as it was.
static_assert(textIs(kExpressions[11].text, "AutoCull("));
// First of the collision expressions 22 to 30: radius, translation and intersection, three axes
// each.
static_assert(textIs(kExpressions[22].text, "CollisionXRadius("));
// Last of those nine. The other collision expressions come later, from 46, so the shared collision
// rows form two runs in this table.
static_assert(textIs(kExpressions[30].text, "ZCollisionIntersection("));
// First of the absolute position, rotation and scale expressions, 31 to 39. It also fixes the seam
// between collision rows and node rows.
static_assert(textIs(kExpressions[31].text, "AbsoluteXPosition("));
// Last of the absolute rows. Number 40 after it is the camera's own ViewMatrix.
static_assert(textIs(kExpressions[39].text, "AbsoluteZScale("));
// First of the second collision run, 46 to 52, behind the object's width and height.
static_assert(textIs(kExpressions[46].text, "FVLastCollision("));
// Last of the second collision run; the mouse pick results follow from 53.
static_assert(textIs(kExpressions[52].text, "ZCollisionTargetLocation("));
// The last expression. With the count of 60 it makes sure that nothing was added behind it or lost
// before it.
static_assert(textIs(kExpressions[59].text, "GetTri("));

}  // namespace

// Built at static initialisation, before the library's load notification.
AceRegistry aceRegistry(kConditions, kActions, kExpressions);

}  // namespace ombrix::camera
