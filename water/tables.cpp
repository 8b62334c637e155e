// The water's numbered conditions, actions and expressions. Games store these numbers:
// rows are never moved, only appended.
#include <iterator>
#include <string_view>

#include "framework/ace.h"
#include "node/rows.h"
#include "water/routines.h"
#include "water/tables.h"

namespace ombrix::water {
namespace {

using node::at;
using Node = node::NodeRows<WaterNode>;
using Coll = node::CollisionRows<WaterNode>;
using Mat = node::MaterialSlotRows<WaterNode>;
using W = WaterSettings;
// Used only by the checks at the end: the condition rows are all shared ones and bring their own
// flags.
constexpr auto Triggered = ConditionFlags::Triggered;
constexpr auto Integer = ResultKind::Integer;
// The underscore keeps this result kind apart from Float(...), which describes a parameter in the
// action rows.
constexpr auto Float_ = ResultKind::Float;

// Compares the characters; == on the two pointers would compare addresses. Being consteval, it
// runs only while compiling and costs the plug-in nothing.
consteval bool same(const char* a, const char* b) { return std::string_view(a) == b; }

// clang-format off
constexpr ConditionRow kConditions[] = {
  at( 0, Node::addedToEngine),
  at( 1, Node::hasParentNode),
  at( 2, Node::compareXPosition),
  at( 3, Node::compareYPosition),
  at( 4, Node::compareZPosition),
  at( 5, Node::isVisible),
  at( 6, Node::isDrawingDebugData),
  at( 7, Mat::hasLoadedMaterial),
  at( 8, Mat::hasLoadedMaterialIs),
  at( 9, Node::isTrulyVisible),
  at(10, Coll::usesCollisions),
  at(11, Coll::hasCollided),
  at(12, Coll::hasCollidedWith),
};

// Rows 0 to 22 and 42 to 44 are shared node rows, 32 is the material's and 33 to 41 are the
// collisions'. The water's own rows choose their field by member pointer while compiling. Action
// 25 with 8 fetches an integer, since tileCountX is an int32_t, stores 8 and, if the water is
// attached, sets meshValid to 0 before sending the update. Action 29 stores a decimal and updates
// without touching meshValid, so the grid is not marked for rebuilding. Int or Float in a row must
// agree with the field's type, because the setter fetches by that type.
constexpr ActionRow kActions[] = {
  //  no  text / shared row                  parameters                              routine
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
  {  23, "Set Tile Size X: %0",              {Float("Set Tile Size X")},             action<setGrid<&W::tileSizeX>>, "Stores the tile size along X as given and has the engine rebuild the grid; a water surface in no engine only stores it."},
  {  24, "Set Tile Size Y: %0",              {Float("Set Tile Size Y")},             action<setGrid<&W::tileSizeY>>, "Stores the tile size along Y as given and has the engine rebuild the grid; a water surface in no engine only stores it."},
  {  25, "Set Tile Count X: %0",             {Int("Set Tile Count X")},              action<setGrid<&W::tileCountX>>, "Stores the tile count along X as given and has the engine rebuild the grid; a water surface in no engine only stores it."},
  {  26, "Set Tile Count Y: %0",             {Int("Set Tile Count Y")},              action<setGrid<&W::tileCountY>>, "Stores the tile count along Y as given and has the engine rebuild the grid; a water surface in no engine only stores it."},
  {  27, "Set Texture Repeat Count X: %0",   {Float("Set Texture Repeat Count X")},  action<setGrid<&W::textureRepeatX>>, "Stores the texture repeat count along X as given and has the engine rebuild the grid; a water surface in no engine only stores it."},
  {  28, "Set Texture Repeat Count Y: %0",   {Float("Set Texture Repeat Count Y")},  action<setGrid<&W::textureRepeatY>>, "Stores the texture repeat count along Y as given and has the engine rebuild the grid; a water surface in no engine only stores it."},
  {  29, "Set Wave Height: %0",              {Float("Set Wave Height")},             action<setWave<&W::waveHeight>>, "Stores the wave height as given and tells the engine, which animates the waves from it; a water surface in no engine only stores it."},
  {  30, "Set Wave Spacing: %0",             {Float("Set Wave Spacing")},            action<setWave<&W::waveSpacing>>, "Stores the wave spacing as given and tells the engine, which animates the waves from it; a water surface in no engine only stores it."},
  {  31, "Set Wave Length: %0",              {Float("Set Wave Length")},             action<setWave<&W::waveLength>>, "Stores the wave length as given and tells the engine, which animates the waves from it; a water surface in no engine only stores it."},
  at(32, Mat::loadMaterial),
  at(33, Coll::useCollisionsOn),
  at(34, Coll::useCollisionsOff),
  at(35, Coll::setUseCollisions),
  at(36, Coll::setCollisionXRadius),
  at(37, Coll::setCollisionYRadius),
  at(38, Coll::setCollisionZRadius),
  at(39, Coll::setCollisionXTranslation),
  at(40, Coll::setCollisionYTranslation),
  at(41, Coll::setCollisionZTranslation),
  at(42, Node::setPosition),
  at(43, Node::setRotation),
  at(44, Node::setScale),
};

// "AutoCull(" is registered as a float but hands back an unmarked integer; rows 15 to 19
// are registered as integers but hand back marked floats. Games were built with the
// registered kinds.
constexpr ExpressionRow kExpressions[] = {
  //  no  kind      text / shared row         parameters  routine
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
  at(10, Node::autoCull, Float_),
  {  11, Float_,  "TileSizeX(",             {},         expression<waterValue<&W::tileSizeX>>, "The tile size along X as stored."},
  {  12, Float_,  "TileSizeY(",             {},         expression<waterValue<&W::tileSizeY>>, "The tile size along Y as stored."},
  {  13, Integer, "TileCountX(",            {},         expression<waterValue<&W::tileCountX>>, "The tile count along X as stored."},
  {  14, Integer, "TileCountY(",            {},         expression<waterValue<&W::tileCountY>>, "The tile count along Y as stored."},
  {  15, Integer, "TextureRepeatCountX(",   {},         expression<waterValue<&W::textureRepeatX>>, "The texture repeat count along X, a decimal as stored."},
  {  16, Integer, "TextureRepeatCountY(",   {},         expression<waterValue<&W::textureRepeatY>>, "The texture repeat count along Y, a decimal as stored."},
  {  17, Integer, "WaveHeight(",            {},         expression<waterValue<&W::waveHeight>>, "The wave height, a decimal as stored."},
  {  18, Integer, "WaveSpacing(",           {},         expression<waterValue<&W::waveSpacing>>, "The wave spacing, a decimal as stored."},
  {  19, Integer, "WaveLength(",            {},         expression<waterValue<&W::waveLength>>, "The wave length, a decimal as stored."},
  at(20, Mat::loadedMaterial),
  at(21, Node::absoluteXPosition),
  at(22, Node::absoluteYPosition),
  at(23, Node::absoluteZPosition),
  at(24, Node::absoluteXRotation),
  at(25, Node::absoluteYRotation),
  at(26, Node::absoluteZRotation),
  at(27, Node::absoluteXScale),
  at(28, Node::absoluteYScale),
  at(29, Node::absoluteZScale),
  at(30, Coll::collisionXRadius),
  at(31, Coll::collisionYRadius),
  at(32, Coll::collisionZRadius),
  at(33, Coll::collisionXTranslation),
  at(34, Coll::collisionYTranslation),
  at(35, Coll::collisionZTranslation),
  at(36, Coll::xCollisionIntersection),
  at(37, Coll::yCollisionIntersection),
  at(38, Coll::zCollisionIntersection),
  at(39, Coll::fvLastCollision),
  at(40, Coll::xCollisionLocation),
  at(41, Coll::yCollisionLocation),
  at(42, Coll::zCollisionLocation),
};
// clang-format on

static_assert(numberedInOrder(kConditions) && std::size(kConditions) == 13);
// The count catches what order alone cannot: a table that lost its last row is still in order. An
// appended action takes number 45 and raises this count to 46.
static_assert(numberedInOrder(kActions) && std::size(kActions) == 45);
// Numbers start at 0, so 43 rows end at 42, and the next expression appended gets 43.
static_assert(numberedInOrder(kExpressions) && std::size(kExpressions) == 43);
// First and last rows of each family.
// clang-format off
static_assert(same(kConditions[0].text, "%o : Added to Ombrix Engine (%0)"));
// The two material conditions sit between node rows: 6 before them and 9 after them belong to the
// node.
static_assert(same(kConditions[7].text, "%o : Has loaded a material") && same(kConditions[8].text, "%o : Has loaded material: %0"));
// The number must equal WaterNode::kCollidedCondition, by which the node's collision report raises
// this row; moved elsewhere, the report would start the wrong events. The flags are compared for
// equality, so an additional flag fails the check too.
static_assert(same(kConditions[11].text, "%o : Has collided with a node") && kConditions[11].flags == Triggered);
// The same tie to WaterNode::kCollidedWithCondition, 12. This row takes a parameter, %0, which row
// 11 does not.
static_assert(same(kConditions[12].text, "%o : Has collided with node: %0") && kConditions[12].flags == Triggered);
// Both ends of the first run of shared node actions, 23 rows.
static_assert(same(kActions[0].text, "Add to Ombrix Engine (%0)") && same(kActions[22].text, "Draw Debug Data: %0"));
// The water's own actions: 31 - 23 + 1 = 9, one for each field of WaterSettings and in the order
// of that record.
static_assert(same(kActions[23].text, "Set Tile Size X: %0") && same(kActions[31].text, "Set Wave Length: %0"));
// One row is enough, as the water has a single material slot, loadedMaterial.
static_assert(same(kActions[32].text, "Load Material %0"));
// Nine collision rows: three for the switch, three radii and three translations.
static_assert(same(kActions[33].text, "Use Collisions: On") && same(kActions[41].text, "Set Collision Z Translation to %0"));
// These set three axes in one action, unlike rows 3 to 11, which each set one.
static_assert(same(kActions[42].text, "Set Position to %0, %1, %2") && same(kActions[44].text, "Set Scale to %0, %1, %2"));
// The kind is checked along with the text because it is given in this table, as the third argument
// of at, and an edit there would leave the text as it was.
static_assert(same(kExpressions[10].text, "AutoCull(") && kExpressions[10].kind == Float_);
// The getters follow the same field order as the setters, so an expression's number is its
// action's minus 12: action 27 stores textureRepeatX and expression 15 reads it back.
static_assert(same(kExpressions[11].text, "TileSizeX(") && same(kExpressions[19].text, "WaveLength("));
// The material's handle comes first, then nine absolute values: position, rotation and scale on
// three axes.
static_assert(same(kExpressions[20].text, "LoadedMaterial(") && same(kExpressions[29].text, "AbsoluteZScale("));
// Thirteen rows up to the end of the table: six for radius and translation, three intersections,
// fvLastCollision and three locations.
static_assert(same(kExpressions[30].text, "CollisionXRadius(") && same(kExpressions[42].text, "ZCollisionLocation("));
// clang-format on

}  // namespace

// Stands outside the unnamed namespace because kPlugin in water/exports.cpp refers to it by name.
// The tables go in as conditions, actions, expressions. They are constexpr arrays at namespace
// scope, so they exist for as long as the plug-in is loaded.
AceRegistry registry(kConditions, kActions, kExpressions);

}  // namespace ombrix::water
