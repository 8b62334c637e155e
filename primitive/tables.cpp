// The primitive's numbered conditions, actions and expressions. Games store these
// numbers: rows are never moved, only appended.
#include <iterator>
#include <string_view>

#include "framework/ace.h"
#include "node/rows.h"
#include "primitive/routines.h"
#include "primitive/tables.h"

namespace ombrix::primitive {
namespace {

using node::at;
using Node = node::NodeRows<PrimitiveNode>;
using Coll = node::CollisionRows<PrimitiveNode>;
using Mat = node::MaterialListRows<PrimitiveNode>;
using S = ShapeParameters;
// The two flag aliases serve the checks below the tables. The condition rows are built by at()
// from a number and a shared row, so their flags are never written in this file and a change to
// them would otherwise pass unseen.
constexpr auto Evaluated = ConditionFlags::Evaluated;
constexpr auto Triggered = ConditionFlags::Triggered;
// The result kinds of the primitive's own expression rows. Rows built with at() name no kind here;
// theirs has to come with the shared row.
constexpr auto Integer = ResultKind::Integer;
// The trailing underscore keeps the name apart from Float(...), which the action rows call to
// describe a decimal parameter. A constant named Float in this namespace would hide that name and
// the action table would not compile.
constexpr auto Float_ = ResultKind::Float;

// Compares the characters of two texts. A plain == on two const char* would compare addresses,
// which says nothing about the wording of literals from different headers. Both arguments must be
// non-null and zero-terminated. Being consteval, it runs only while compiling, so the checks below
// cost nothing at run time.
consteval bool same(const char* a, const char* b) { return std::string_view(a) == b; }

// clang-format off
constexpr ConditionRow kConditions[] = {
  //  no  shared row / flags  text                                      parameters  routine
  at( 0, Node::addedToEngine),
  at( 1, Node::hasParentNode),
  at( 2, Node::compareXPosition),
  at( 3, Node::compareYPosition),
  at( 4, Node::compareZPosition),
  at( 5, Node::isVisible),
  at( 6, Node::isDrawingDebugData),
  at( 7, Mat::hasLoadedMaterialAt),
  at( 8, Mat::hasLoadedMaterialAtIndex),
  at( 9, Coll::usesCollisions),
  at(10, Coll::hasCollided),
  at(11, Node::isTrulyVisible),
  at(12, Coll::hasCollidedWith),
};

// Rows 0 to 22 and 52 to 55 are shared node rows, 42 is the shared material row and 43 to 51 are
// the collision rows; 23 to 41 and 56 to 60 belong to the primitive. setShape takes a pointer to a
// ShapeParameters member as its template argument, so each field gets a routine of its own without
// a hand-written function: row 24 is the instance for cubeSize. A new action goes after row 60
// with number 61, and the row count asserted below has to rise with it.
constexpr ActionRow kActions[] = {
  //  no  text / shared row                       parameters                                                            routine
  at( 0, Node::addToEngine),
  at( 1, Node::removeFromEngine),
  at( 2, Node::setParentNode),
  at( 3, Node::setXCoordinate),
  at( 4, Node::setYCoordinate),
  at( 5, Node::setZCoordinate),
  at( 6, Node::setXAngle),
  at( 7, Node::setYAngle),
  at( 8, Node::setZAngle),
  at( 9, Node::setXScale),
  at(10, Node::setYScale),
  at(11, Node::setZScale),
  at(12, Node::show),
  at(13, Node::hide),
  at(14, Node::setVisibility),
  at(15, Node::cullingBox),
  at(16, Node::cullingFrustumBox),
  at(17, Node::cullingFrustumSphere),
  at(18, Node::cullingOff),
  at(19, Node::setCulling),
  at(20, Node::debugOff),
  at(21, Node::debugOn),
  at(22, Node::setDebug),
  {  23, "Set Primitive Type: %0",                {Int("Set Primitive Type (0 = Cube, 1 = Sphere, 2 = Arrow, 3 = Plane)")}, action<setPrimitiveType>, "Sets the shape by number, clamped to 0 (Cube) to 4 (Tube), and has the engine rebuild it; the type the primitive already has changes nothing, and a primitive in no engine only stores it."},
  {  24, "Set Cube Size: %0",                     {Float("Set Size")},                                                  action<setShape<&S::cubeSize>>, "Stores the cube size as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  25, "Set Sphere Radius: %0",                 {Float("Set Radius")},                                                action<setShape<&S::sphereRadius>>, "Stores the sphere radius as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  26, "Set Sphere Polygon Count: %0",          {Int("Set Polygon Count")},                                           action<setShape<&S::spherePolygonCount>>, "Stores the sphere polygon count as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  27, "Set Cylinder Tesselation: %0",          {Int("Set Cylinder Tesselation")},                                    action<setShape<&S::cylinderTesselation>>, "Stores the cylinder tesselation as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  28, "Set Cone Tesselation: %0",              {Int("Set Cone Tesselation")},                                        action<setShape<&S::coneTesselation>>, "Stores the cone tesselation as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  29, "Set Cylinder Height: %0",               {Float("Set Cylinder Height")},                                       action<setShape<&S::cylinderHeight>>, "Stores the cylinder height as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  30, "Set Total Height: %0",                  {Float("Set Total Height")},                                          action<setShape<&S::totalHeight>>, "Stores the total height (the cone's, or the whole arrow's, whose head rises above the cylinder height) as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  31, "Set Cylinder Diameter: %0",             {Float("Set Cylinder Diameter")},                                     action<setShape<&S::cylinderDiameter>>, "Stores the cylinder diameter as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  32, "Set Base Diameter: %0",                 {Float("Set Base Diameter")},                                         action<setShape<&S::coneDiameter>>, "Stores the cone's base diameter as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  33, "Set Plane Tile Size X: %0",             {Float("Set Tile Size X")},                                           action<setShape<&S::tileSizeX>>, "Stores the plane's tile size along X as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  34, "Set Plane Tile Size Y: %0",             {Float("Set Tile Size Y")},                                           action<setShape<&S::tileSizeY>>, "Stores the plane's tile size along Y as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  35, "Set Plane Tile Count X: %0",            {Int("Set Tile Count X")},                                            action<setShape<&S::tileCountX>>, "Stores the plane's tile count along X as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  36, "Set Plane Tile Count Y: %0",            {Int("Set Tile Count Y")},                                            action<setShape<&S::tileCountY>>, "Stores the plane's tile count along Y as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  37, "Set Plane Texture Repeat Count X: %0",  {Float("Set Texture Repeat Count X")},                                action<setShape<&S::textureRepeatX>>, "Stores the plane's texture repeat count along X as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  38, "Set Plane Texture Repeat Count Y: %0",  {Float("Set Texture Repeat Count Y")},                                action<setShape<&S::textureRepeatY>>, "Stores the plane's texture repeat count along Y as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  39, "Set Plane Hill Count X: %0",            {Float("Set Hill Count X")},                                          action<setShape<&S::hillCountX>>, "Stores the plane's hill count along X as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  40, "Set Plane Hill Count Y: %0",            {Float("Set Hill Count Y")},                                          action<setShape<&S::hillCountY>>, "Stores the plane's hill count along Y as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  41, "Set Plane Hill Height: %0",             {Float("Set Hill Height")},                                           action<setShape<&S::hillHeight>>, "Stores the plane's hill height as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  at(42, Mat::loadMaterialAt),
  at(43, Coll::useCollisionsOn),
  at(44, Coll::useCollisionsOff),
  at(45, Coll::setUseCollisions),
  at(46, Coll::setCollisionXRadius),
  at(47, Coll::setCollisionYRadius),
  at(48, Coll::setCollisionZRadius),
  at(49, Coll::setCollisionXTranslation),
  at(50, Coll::setCollisionYTranslation),
  at(51, Coll::setCollisionZTranslation),
  at(52, Node::setPosition),
  at(53, Node::setRotation),
  at(54, Node::setScale),
  at(55, Node::rotateXToTarget),
  // The cone and the tube keep their settings in the cylinder and cone fields: these
  // rows run the routines of 30, 27, 29, 32 and 31.
  {  56, "Set Cone Height: %0",                   {Float("Set Cone Height")},                                           action<setShape<&S::totalHeight>>, "Stores the cone height (the total height, which the arrow uses too) as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  57, "Set Tube Tesselation: %0",              {Int("Set Tube Tesselation")},                                        action<setShape<&S::cylinderTesselation>>, "Stores the tube tesselation (the cylinder tesselation) as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  58, "Set Tube Height: %0",                   {Float("Set Tube Height")},                                           action<setShape<&S::cylinderHeight>>, "Stores the tube height (the cylinder height) as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  59, "Set Tube Diameter: %0",                 {Float("Set Tube Diameter")},                                         action<setShape<&S::coneDiameter>>, "Stores the tube diameter (the cone's base diameter) as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
  {  60, "Set Tube Thickness: %0",                {Float("Set Tube Thickness")},                                        action<setShape<&S::cylinderDiameter>>, "Stores the tube thickness (the cylinder diameter) as given and has the engine rebuild the shape; a primitive in no engine only stores it."},
};

// Rows 25 to 29 are registered as integers but hand back marked floats: the registered
// kind is what games were built with, the float is what the field holds.
constexpr ExpressionRow kExpressions[] = {
  //  no  kind      text / shared row            parameters  routine
  at( 0, Node::parentNode),
  at( 1, Node::xPosition),
  at( 2, Node::yPosition),
  at( 3, Node::zPosition),
  at( 4, Node::xRotation),
  at( 5, Node::yRotation),
  at( 6, Node::zRotation),
  at( 7, Node::xScale),
  at( 8, Node::yScale),
  at( 9, Node::zScale),
  at(10, Node::autoCull),
  {  11, Integer, "PrimType(",                  {},         expression<primType>, "The shape's type number: 0 Cube, 1 Sphere, 2 Arrow, 3 Plane, 4 Tube, 5 Cylinder, 6 Cone."},
  {  12, Float_,  "CubeSize(",                  {},         expression<shapeValue<&S::cubeSize>>, "The cube size as stored."},
  {  13, Float_,  "SphereRadius(",              {},         expression<shapeValue<&S::sphereRadius>>, "The sphere radius as stored."},
  {  14, Integer, "SpherePolygonCount(",        {},         expression<shapeValue<&S::spherePolygonCount>>, "The sphere polygon count as stored."},
  {  15, Integer, "CylTesselation(",            {},         expression<shapeValue<&S::cylinderTesselation>>, "The cylinder tesselation as stored."},
  {  16, Integer, "ConeTesselation(",           {},         expression<shapeValue<&S::coneTesselation>>, "The cone tesselation as stored."},
  {  17, Float_,  "CylHeight(",                 {},         expression<shapeValue<&S::cylinderHeight>>, "The cylinder height as stored."},
  {  18, Float_,  "TotalHeight(",               {},         expression<shapeValue<&S::totalHeight>>, "The total height as stored."},
  {  19, Float_,  "CylDiameter(",               {},         expression<shapeValue<&S::cylinderDiameter>>, "The cylinder diameter as stored."},
  {  20, Float_,  "BaseDiameter(",              {},         expression<shapeValue<&S::coneDiameter>>, "The cone's base diameter as stored."},
  {  21, Float_,  "PlaneTileSizeX(",            {},         expression<shapeValue<&S::tileSizeX>>, "The plane's tile size along X as stored."},
  {  22, Float_,  "PlaneTileSizeY(",            {},         expression<shapeValue<&S::tileSizeY>>, "The plane's tile size along Y as stored."},
  {  23, Integer, "PlaneTileCountX(",           {},         expression<shapeValue<&S::tileCountX>>, "The plane's tile count along X as stored."},
  {  24, Integer, "PlaneTileCountY(",           {},         expression<shapeValue<&S::tileCountY>>, "The plane's tile count along Y as stored."},
  {  25, Integer, "PlaneTextureRepCountX(",     {},         expression<shapeValue<&S::textureRepeatX>>, "The plane's texture repeat count along X, a decimal as stored."},
  {  26, Integer, "PlaneTextureRepCountY(",     {},         expression<shapeValue<&S::textureRepeatY>>, "The plane's texture repeat count along Y, a decimal as stored."},
  {  27, Integer, "PlaneHillCountX(",           {},         expression<shapeValue<&S::hillCountX>>, "The plane's hill count along X, a decimal as stored."},
  {  28, Integer, "PlaneHillCountY(",           {},         expression<shapeValue<&S::hillCountY>>, "The plane's hill count along Y, a decimal as stored."},
  {  29, Integer, "PlaneHillHeight(",           {},         expression<shapeValue<&S::hillHeight>>, "The plane's hill height, a decimal as stored."},
  at(30, Mat::reqMaterialCount),
  at(31, Mat::aLoadedMaterial),
  at(32, Node::absoluteXPosition),
  at(33, Node::absoluteYPosition),
  at(34, Node::absoluteZPosition),
  at(35, Node::absoluteXRotation),
  at(36, Node::absoluteYRotation),
  at(37, Node::absoluteZRotation),
  at(38, Node::absoluteXScale),
  at(39, Node::absoluteYScale),
  at(40, Node::absoluteZScale),
  at(41, Coll::collisionXRadius),
  at(42, Coll::collisionYRadius),
  at(43, Coll::collisionZRadius),
  at(44, Coll::collisionXTranslation),
  at(45, Coll::collisionYTranslation),
  at(46, Coll::collisionZTranslation),
  at(47, Coll::xCollisionIntersection),
  at(48, Coll::yCollisionIntersection),
  at(49, Coll::zCollisionIntersection),
  at(50, Coll::fvLastCollision),
  at(51, Coll::xCollisionLocation),
  at(52, Coll::yCollisionLocation),
  at(53, Coll::zCollisionLocation),
  // Two rows bear the name "CylDiameter(": 19 gives the cylinder diameter, 54 the cone's.
  {  54, Float_,  "CylDiameter(",               {},         expression<shapeValue<&S::coneDiameter>>, "The cone's base diameter (named like 19, which gives the cylinder's) as stored."},
  {  55, Integer, "TubeTesselation(",           {},         expression<shapeValue<&S::cylinderTesselation>>, "The tube tesselation (the cylinder tesselation) as stored."},
  {  56, Float_,  "TubeHeight(",                {},         expression<shapeValue<&S::cylinderHeight>>, "The tube height (the cylinder height) as stored."},
  {  57, Float_,  "TubeDiameter(",              {},         expression<shapeValue<&S::coneDiameter>>, "The tube diameter (the cone's base diameter) as stored."},
  {  58, Float_,  "TubeThickness(",             {},         expression<shapeValue<&S::cylinderDiameter>>, "The tube thickness (the cylinder diameter) as stored."},
};
// clang-format on

static_assert(numberedInOrder(kConditions) && std::size(kConditions) == 13);
// The count catches what the order check alone cannot: with row 60 deleted, the rest would still
// run 0 to 59 in order. The 61 rows are 23 node, 19 own, 1 material, 9 collision, 4 node and 5 own
// again. Raise the number when a row is appended; a need to lower it means that a stored number
// has lost its row.
static_assert(numberedInOrder(kActions) && std::size(kActions) == 61);
// The 59 rows are 11 node, 19 own, 2 material, 9 absolute node values, 13 collision and 5 own
// again, so the last number is 58 and the next free one is 59.
static_assert(numberedInOrder(kExpressions) && std::size(kExpressions) == 59);
// First and last rows of each family.
static_assert(same(kConditions[0].text, "%o : Added to Ombrix Engine (%0)"));
// Row 12 closes the condition table. The flags are compared for equality, so the row must carry
// exactly Triggered. Text and flags are both checked because both come from the shared collision
// row, where an edit would reach this table without any change here.
static_assert(same(kConditions[12].text, "%o : Has collided with node: %0") && kConditions[12].flags == Triggered);
// Row 7 is the first of the two material conditions and stands for the Evaluated kind, as row 12
// does for the Triggered one.
static_assert(same(kConditions[7].text, "%o : Has loaded a material at %0") && kConditions[7].flags == Evaluated);
// Row 0 opens the first run of node actions. Its text is written with the shared row, so rewording
// it there stops the build here.
static_assert(same(kActions[0].text, "Add to Ombrix Engine (%0)"));
// Row 22 ends the first run of node actions. Numbers alone would not show two shared rows trading
// places, for example debugOn at 20 and debugOff at 21; a text check does, but just for the rows
// it names, so take care with those between.
static_assert(same(kActions[22].text, "Draw Debug Data: %0"));
// Row 23 is where the primitive's own actions begin. It is the one own row that runs
// setPrimitiveType; the others run an instance of setShape.
static_assert(same(kActions[23].text, "Set Primitive Type: %0"));
// Row 41 ends the 18 rows, 24 to 41, that set one shape field each. Expressions 12 to 29 read the
// same fields in the same order, so the reader of a field is its setter's number less 12: cubeSize
// is 24 and 12, hillHeight is 41 and 29. Keep to this pairing when checking one table against the
// other.
static_assert(same(kActions[41].text, "Set Plane Hill Height: %0"));
// Row 43 opens the collision actions. Row 42 before it, the single material action, has no text
// check of its own.
static_assert(same(kActions[43].text, "Use Collisions: On"));
// Row 51 ends the nine collision actions: three that switch collisions, three radii and three
// translations.
static_assert(same(kActions[51].text, "Set Collision Z Translation to %0"));
// Row 55 ends the second run of node actions, 52 to 55. They stand apart from 0 to 22 because
// placing them there would shift every number after them.
static_assert(same(kActions[55].text, "Rotate X to Target Object %0"));
// Row 60 is the last action. After appending a row, move this check to the new last one so that it
// still guards the end of the table.
static_assert(same(kActions[60].text, "Set Tube Thickness: %0"));
// Two uses of setShape with the same member are the same function, so equal routine pointers prove
// that each pair writes the same field. The tube pairs are easy to mix up: its diameter (59) goes
// to coneDiameter as row 32 does, and its thickness (60) to cylinderDiameter as row 31 does.
// Setting a tube thickness of 2 therefore also makes the cylinder diameter 2, and expressions 19
// and 58 both read it back. Giving the tube fields of its own would break these equalities.
static_assert(kActions[56].routine == kActions[30].routine && kActions[57].routine == kActions[27].routine &&
              kActions[58].routine == kActions[29].routine && kActions[59].routine == kActions[32].routine &&
              kActions[60].routine == kActions[31].routine);
// Rows 0 and 10 bound the first run of node expressions. The opening parenthesis is part of an
// expression's text, so the comparison has to include it.
static_assert(same(kExpressions[0].text, "ParentNode(") && same(kExpressions[10].text, "AutoCull("));
// Rows 11 and 29 bound the primitive's own run: the type number first, then the 18 shape fields in
// ShapeParameters terms, from cubeSize to hillHeight.
static_assert(same(kExpressions[11].text, "PrimType(") && same(kExpressions[29].text, "PlaneHillHeight("));
// Rows 32 to 40 are the absolute position, rotation and scale, three axes each. The two material
// expressions, 30 and 31, lie between this run and the previous one and are not checked by text.
static_assert(same(kExpressions[32].text, "AbsoluteXPosition(") && same(kExpressions[40].text, "AbsoluteZScale("));
// Rows 41 to 53 are the 13 collision expressions, all shared rows.
static_assert(same(kExpressions[41].text, "CollisionXRadius(") && same(kExpressions[53].text, "ZCollisionLocation("));
// Row 54 has the same text as row 19, so the text cannot tell them apart; the number does, and
// each reads a different field. The check keeps the shared name from being tidied away. Unlike the
// action aliases, rows 54 to 58 have no check on their routines, so compare the member in each row
// by eye when editing them.
static_assert(same(kExpressions[54].text, "CylDiameter(") && same(kExpressions[58].text, "TubeThickness("));

}  // namespace

// Defined outside the unnamed namespace so that it matches the extern declaration in the header,
// while the three tables stay private to this file. They are constexpr with static storage: filled
// in before any run-time initialisation and alive until the program ends, so the registry can
// refer to them at any time.
AceRegistry registry(kConditions, kActions, kExpressions);

}  // namespace ombrix::primitive
