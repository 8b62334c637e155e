// The node's rows, defined once: text, parameters and routine of every shared action,
// condition and expression. A plug-in numbers the ones it carries where it assembles its
// own tables: `at(3, Node::setXCoordinate)`.
#pragma once

#include <cstdint>

#include "framework/ace.h"
#include "node/routines.h"

namespace ombrix::node {

// A row without its number.
struct ActionDef {
  const char* text;
  ParamList params;
  ActionRoutine routine;
};
struct ConditionDef {
  ConditionFlags flags;
  const char* text;
  ParamList params;
  ConditionRoutine routine;
};
struct ExpressionDef {
  ResultKind kind;
  const char* text;
  ParamList params;
  ExpressionRoutine routine;
};

// The numbered row of a plug-in's table.
constexpr ActionRow at(int number, const ActionDef& d) { return {number, d.text, d.params, d.routine}; }
constexpr ConditionRow at(int number, const ConditionDef& d) { return {number, d.flags, d.text, d.params, d.routine}; }
constexpr ExpressionRow at(int number, const ExpressionDef& d) { return {number, d.kind, d.text, d.params, d.routine}; }
// A row registered with other flags or another result kind than the shared one (the
// camera's evaluated "Has collided with node: %0", the water's float "AutoCull(").
constexpr ConditionRow at(int number, const ConditionDef& d, ConditionFlags flags) {
  return {number, flags, d.text, d.params, d.routine};
}
constexpr ExpressionRow at(int number, const ExpressionDef& d, ResultKind kind) {
  return {number, kind, d.text, d.params, d.routine};
}

// Transform, visibility, culling, debug drawing, parent and attachment rows.
template <NodeTraits T>
struct NodeRows {
  using R = NodeRoutines<T>;
  static constexpr auto P = &NodeState::position;
  static constexpr auto Rot = &NodeState::rotation;
  static constexpr auto S = &NodeState::scale;
  static constexpr auto E = ConditionFlags::Evaluated;
  static constexpr auto kFloat = ResultKind::Float;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  // ---- Actions --------------------------------------------------------------------------
  //                                         text                                            parameters                                                                                              routine
  static constexpr ActionDef addToEngine          {"Add to Ombrix Engine (%0)",                     {Object("Select Ombrix Engine object")},                                                              action<&R::addToEngine>};
  static constexpr ActionDef removeFromEngine     {"Remove from Ombrix Engine (%0)",                {Object("Select Ombrix Engine object")},                                                              action<&R::removeFromEngine>};
  static constexpr ActionDef setParentNode        {"Set Parent Node to %0",                         {Int("Enter Fixed Value of an Ombrix Node (0 for none)")},                                            action<&R::setParentNode>};
  static constexpr ActionDef setXCoordinate       {"Set X Coordinate to %0",                        {Float("Enter X Coordinate (decimal accepted)")},                                                     action<&R::template setComponent<P, 0>>};
  static constexpr ActionDef setYCoordinate       {"Set Y Coordinate to %0",                        {Float("Enter Y Coordinate (decimal accepted)")},                                                     action<&R::template setComponent<P, 1>>};
  static constexpr ActionDef setZCoordinate       {"Set Z Coordinate to %0",                        {Float("Enter Z Coordinate (decimal accepted)")},                                                     action<&R::template setComponent<P, 2>>};
  static constexpr ActionDef setXAngle            {"Set X Angle to %0",                             {Float("Enter X Angle (decimal accepted)")},                                                          action<&R::template setComponent<Rot, 0>>};
  static constexpr ActionDef setYAngle            {"Set Y Angle to %0",                             {Float("Enter Y Angle (decimal accepted)")},                                                          action<&R::template setComponent<Rot, 1>>};
  static constexpr ActionDef setZAngle            {"Set Z Angle to %0",                             {Float("Enter Z Angle (decimal accepted)")},                                                          action<&R::template setComponent<Rot, 2>>};
  static constexpr ActionDef setXScale            {"Set X Scale to %0",                             {Float("Enter X Scale (decimal accepted)")},                                                          action<&R::template setComponent<S, 0>>};
  static constexpr ActionDef setYScale            {"Set Y Scale to %0",                             {Float("Enter Y Scale (decimal accepted)")},                                                          action<&R::template setComponent<S, 1>>};
  static constexpr ActionDef setZScale            {"Set Z Scale to %0",                             {Float("Enter Z Scale (decimal accepted)")},                                                          action<&R::template setComponent<S, 2>>};
  static constexpr ActionDef show                 {"Show",                                          {},                                                                                                   action<&R::template setFixed<&NodeState::visible, uint8_t{1}>>};
  static constexpr ActionDef hide                 {"Hide",                                          {},                                                                                                   action<&R::template setFixed<&NodeState::visible, uint8_t{0}>>};
  static constexpr ActionDef setVisibility        {"Set visibility to %0",                          {Int("Set visibility (0 = hide, 1 = show)")},                                                         action<&R::template setSwitch<&NodeState::visible>>};
  static constexpr ActionDef cullingBox           {"Set Automatic Culling mode to Box",             {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::Box)>>};
  static constexpr ActionDef cullingFrustumBox    {"Set Automatic Culling mode to Frustum Box",     {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::FrustumBox)>>};
  static constexpr ActionDef cullingFrustumSphere {"Set Automatic Culling mode to Frustum Sphere",  {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::FrustumSphere)>>};
  static constexpr ActionDef cullingOff           {"Set Automatic Culling mode to Off",             {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::Off)>>};
  static constexpr ActionDef setCulling           {"Set Automatic Culling mode to %0",              {Int("Set Automatic Culling mode (0 = Off, 1 = Box, 2 = Frustum Box, 3 = Frustum Sphere)")},          action<&R::setCulling>};
  static constexpr ActionDef debugOff             {"Draw Debug Data: Off",                          {},                                                                                                   action<&R::template setFixed<&NodeState::debug, uint8_t{0}>>};
  static constexpr ActionDef debugOn              {"Draw Debug Data: On",                           {},                                                                                                   action<&R::template setFixed<&NodeState::debug, uint8_t{1}>>};
  static constexpr ActionDef setDebug             {"Draw Debug Data: %0",                           {Int("Set Draw Debug Data (0 = Off, 1 = On)")},                                                       action<&R::template setSwitch<&NodeState::debug>>};
  static constexpr ActionDef setPosition          {"Set Position to %0, %1, %2",                    {Float("Enter X Coordinate (decimal accepted)"), Float("Enter Y Coordinate (decimal accepted)"), Float("Enter Z Coordinate (decimal accepted)")}, action<&R::template setVector<P>>};
  static constexpr ActionDef setRotation          {"Set Rotation to %0, %1, %2",                    {Float("Enter X Angle (decimal accepted)"), Float("Enter Y Angle (decimal accepted)"), Float("Enter Z Angle (decimal accepted)")},                action<&R::template setVector<Rot>>};
  static constexpr ActionDef setScale             {"Set Scale to %0, %1, %2",                       {Float("Enter X Scale (decimal accepted)"), Float("Enter Y Scale (decimal accepted)"), Float("Enter Z Scale (decimal accepted)")},                action<&R::template setVector<S>>};
  static constexpr ActionDef rotateXToTarget      {"Rotate X to Target Object %0",                  {Int("Enter Target Fixed Value")},                                                                    action<&R::rotateXToTarget>};

  // ---- Conditions -----------------------------------------------------------------------
  //                                            flags text                                    parameters                                   routine
  static constexpr ConditionDef addedToEngine       {E, "%o : Added to Ombrix Engine (%0)",  {Int("Enter Ombrix Engine Fixed Value")},    condition<&R::addedToEngine>};
  static constexpr ConditionDef hasParentNode       {E, "%o : Has Parent Node",              {},                                          condition<&R::hasParentNode>};
  static constexpr ConditionDef compareXPosition    {E, "X position of %o %0",               {Compare("Compare X position to a value")},  condition<&R::template compareComponent<P, 0>>};
  static constexpr ConditionDef compareYPosition    {E, "Y position of %o %0",               {Compare("Compare Y position to a value")},  condition<&R::template compareComponent<P, 1>>};
  static constexpr ConditionDef compareZPosition    {E, "Z position of %o %0",               {Compare("Compare Z position to a value")},  condition<&R::template compareComponent<P, 2>>};
  static constexpr ConditionDef isVisible           {E, "%o : Is visible",                   {},                                          condition<&R::template byteIsSet<&NodeState::visible>>};
  static constexpr ConditionDef isDrawingDebugData  {E, "%o : Is Drawing Debug Data",        {},                                          condition<&R::template byteIsSet<&NodeState::debug>>};
  static constexpr ConditionDef isTrulyVisible      {E, "%o : Is truly visible",             {},                                          condition<&R::isTrulyVisible>};

  // ---- Expressions ----------------------------------------------------------------------
  //                                             kind    text                   parameters routine
  static constexpr ExpressionDef parentNode         {kInt,   "ParentNode(",         {}, expression<&R::parentNode>};
  static constexpr ExpressionDef xPosition          {kFloat, "XPosition(",          {}, expression<&R::template refreshed<P, 0>>};
  static constexpr ExpressionDef yPosition          {kFloat, "YPosition(",          {}, expression<&R::template refreshed<P, 1>>};
  static constexpr ExpressionDef zPosition          {kFloat, "ZPosition(",          {}, expression<&R::template refreshed<P, 2>>};
  static constexpr ExpressionDef xRotation          {kFloat, "XRotation(",          {}, expression<&R::template refreshed<Rot, 0>>};
  static constexpr ExpressionDef yRotation          {kFloat, "YRotation(",          {}, expression<&R::template refreshed<Rot, 1>>};
  static constexpr ExpressionDef zRotation          {kFloat, "ZRotation(",          {}, expression<&R::template refreshed<Rot, 2>>};
  static constexpr ExpressionDef xScale             {kFloat, "XScale(",             {}, expression<&R::template refreshed<S, 0>>};
  static constexpr ExpressionDef yScale             {kFloat, "YScale(",             {}, expression<&R::template refreshed<S, 1>>};
  static constexpr ExpressionDef zScale             {kFloat, "ZScale(",             {}, expression<&R::template refreshed<S, 2>>};
  static constexpr ExpressionDef autoCull           {kInt,   "AutoCull(",           {}, expression<&R::autoCull>};
  static constexpr ExpressionDef absoluteXPosition  {kFloat, "AbsoluteXPosition(",  {}, expression<&R::template absolute<P, 0>>};
  static constexpr ExpressionDef absoluteYPosition  {kFloat, "AbsoluteYPosition(",  {}, expression<&R::template absolute<P, 1>>};
  static constexpr ExpressionDef absoluteZPosition  {kFloat, "AbsoluteZPosition(",  {}, expression<&R::template absolute<P, 2>>};
  static constexpr ExpressionDef absoluteXRotation  {kFloat, "AbsoluteXRotation(",  {}, expression<&R::template absolute<Rot, 0>>};
  static constexpr ExpressionDef absoluteYRotation  {kFloat, "AbsoluteYRotation(",  {}, expression<&R::template absolute<Rot, 1>>};
  static constexpr ExpressionDef absoluteZRotation  {kFloat, "AbsoluteZRotation(",  {}, expression<&R::template absolute<Rot, 2>>};
  static constexpr ExpressionDef absoluteXScale     {kFloat, "AbsoluteXScale(",     {}, expression<&R::template absolute<S, 0>>};
  static constexpr ExpressionDef absoluteYScale     {kFloat, "AbsoluteYScale(",     {}, expression<&R::template absolute<S, 1>>};
  static constexpr ExpressionDef absoluteZScale     {kFloat, "AbsoluteZScale(",     {}, expression<&R::template absolute<S, 2>>};
  // clang-format on
};

// Collision rows.
template <NodeTraits T>
struct CollisionRows {
  using R = CollisionRoutines<T>;
  static constexpr auto Rad = &NodeState::collisionRadius;
  static constexpr auto Tr = &NodeState::collisionTranslation;
  static constexpr auto Loc = &CollisionRecord::location;
  static constexpr auto Int_ = &CollisionRecord::intersection;
  static constexpr auto Tgt = &CollisionRecord::targetLocation;
  static constexpr auto E = ConditionFlags::Evaluated;
  static constexpr auto Tr_ = ConditionFlags::Triggered;
  static constexpr auto kFloat = ResultKind::Float;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  //                                                   text                                  parameters                                         routine
  static constexpr ActionDef useCollisionsOn             {"Use Collisions: On",                 {},                                                action<&R::useCollisionsOn>};
  static constexpr ActionDef useCollisionsOff            {"Use Collisions: Off",                {},                                                action<&R::useCollisionsOff>};
  static constexpr ActionDef setUseCollisions            {"Use Collisions: %0",                 {Int("Set Use Collisions (0 = Off, 1 = On)")},     action<&R::setUseCollisions>};
  static constexpr ActionDef setCollisionXRadius         {"Set Collision X Radius to %0",       {Float("Enter X Radius (decimal accepted)")},      action<&R::template shape<Rad, 0>>};
  static constexpr ActionDef setCollisionYRadius         {"Set Collision Y Radius to %0",       {Float("Enter Y Radius (decimal accepted)")},      action<&R::template shape<Rad, 1>>};
  static constexpr ActionDef setCollisionZRadius         {"Set Collision Z Radius to %0",       {Float("Enter Z Radius (decimal accepted)")},      action<&R::template shape<Rad, 2>>};
  static constexpr ActionDef setCollisionXTranslation    {"Set Collision X Translation to %0",  {Float("Enter X Translation (decimal accepted)")}, action<&R::template shape<Tr, 0>>};
  static constexpr ActionDef setCollisionYTranslation    {"Set Collision Y Translation to %0",  {Float("Enter Y Translation (decimal accepted)")}, action<&R::template shape<Tr, 1>>};
  static constexpr ActionDef setCollisionZTranslation    {"Set Collision Z Translation to %0",  {Float("Enter Z Translation (decimal accepted)")}, action<&R::template shape<Tr, 2>>};

  //                                                      flags text                                   parameters                                                                   routine
  static constexpr ConditionDef usesCollisions             {E,   "%o : Uses collisions",               {},                                                                          condition<&R::usesCollisions>};
  static constexpr ConditionDef hasCollided                {Tr_, "%o : Has collided with a node",      {},                                                                          condition<&R::hasCollided>};
  static constexpr ConditionDef hasCollidedWith            {Tr_, "%o : Has collided with node: %0",    {Int("Enter Fixed Value of Ombrix Node that the object may collide with")},  condition<&R::hasCollidedWith>};

  //                                                      kind    text                          parameters                                   routine
  static constexpr ExpressionDef collisionXRadius          {kFloat, "CollisionXRadius(",          {},                                          expression<&R::template setting<Rad, 0>>};
  static constexpr ExpressionDef collisionYRadius          {kFloat, "CollisionYRadius(",          {},                                          expression<&R::template setting<Rad, 1>>};
  static constexpr ExpressionDef collisionZRadius          {kFloat, "CollisionZRadius(",          {},                                          expression<&R::template setting<Rad, 2>>};
  static constexpr ExpressionDef collisionXTranslation     {kFloat, "CollisionXTranslation(",     {},                                          expression<&R::template setting<Tr, 0>>};
  static constexpr ExpressionDef collisionYTranslation     {kFloat, "CollisionYTranslation(",     {},                                          expression<&R::template setting<Tr, 1>>};
  static constexpr ExpressionDef collisionZTranslation     {kFloat, "CollisionZTranslation(",     {},                                          expression<&R::template setting<Tr, 2>>};
  static constexpr ExpressionDef xCollisionIntersection    {kFloat, "XCollisionIntersection(",    {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Int_, 0>>};
  static constexpr ExpressionDef yCollisionIntersection    {kFloat, "YCollisionIntersection(",    {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Int_, 1>>};
  static constexpr ExpressionDef zCollisionIntersection    {kFloat, "ZCollisionIntersection(",    {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Int_, 2>>};
  static constexpr ExpressionDef fvLastCollision           {kInt,   "FVLastCollision(",           {},                                          expression<&R::fvLastCollision>};
  static constexpr ExpressionDef xCollisionLocation        {kFloat, "XCollisionLocation(",        {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Loc, 0>>};
  static constexpr ExpressionDef yCollisionLocation        {kFloat, "YCollisionLocation(",        {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Loc, 1>>};
  static constexpr ExpressionDef zCollisionLocation        {kFloat, "ZCollisionLocation(",        {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Loc, 2>>};
  static constexpr ExpressionDef xCollisionTargetLocation  {kFloat, "XCollisionTargetLocation(",  {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Tgt, 0>>};
  static constexpr ExpressionDef yCollisionTargetLocation  {kFloat, "YCollisionTargetLocation(",  {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Tgt, 1>>};
  static constexpr ExpressionDef zCollisionTargetLocation  {kFloat, "ZCollisionTargetLocation(",  {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Tgt, 2>>};
  // clang-format on
};

// Material slot rows: the list form (the primitive) and the single-slot form (the water).
template <ListSlotTraits T>
struct MaterialListRows {
  using R = MaterialRoutines<T>;
  static constexpr auto E = ConditionFlags::Evaluated;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  static constexpr ActionDef loadMaterialAt                 {"Load Material %0 into index %1",         {Int("Get material from Material Cache Object (0 to clear)"), Int("Enter index of node's material")}, action<&R::loadMaterialAt>};
  static constexpr ConditionDef hasLoadedMaterialAt         {E, "%o : Has loaded a material at %0",    {Int("Enter index of node's material")},                                                              condition<&R::hasLoadedMaterialAt>};
  static constexpr ConditionDef hasLoadedMaterialAtIndex    {E, "%o : Has loaded material: %0 at %1",  {Int("Get material from Material Cache Object (0 to clear)"), Int("Enter index of node's material")}, condition<&R::hasLoadedMaterialAtIndex>};
  static constexpr ExpressionDef reqMaterialCount           {kInt, "ReqMaterialCount(",                {},                                                                                                   expression<&R::reqMaterialCount>};
  static constexpr ExpressionDef aLoadedMaterial            {kInt, "ALoadedMaterial(",                 {ExpInt("Enter index of node's material")},                                                           expression<&R::aLoadedMaterial>};
  // clang-format on
};

template <SingleSlotTraits T>
struct MaterialSlotRows {
  using R = MaterialRoutines<T>;
  static constexpr auto E = ConditionFlags::Evaluated;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  static constexpr ActionDef loadMaterial                   {"Load Material %0",                       {Int("Get material from Material Cache Object (0 to clear)")},  action<&R::loadMaterial>};
  static constexpr ConditionDef hasLoadedMaterial           {E, "%o : Has loaded a material",          {},                                                             condition<&R::hasLoadedMaterial>};
  static constexpr ConditionDef hasLoadedMaterialIs         {E, "%o : Has loaded material: %0",        {Int("Get material from Material Cache Object (0 to clear)")},  condition<&R::hasLoadedMaterialIs>};
  static constexpr ExpressionDef loadedMaterial             {kInt, "LoadedMaterial(",                  {},                                                             expression<&R::loadedMaterial>};
  // clang-format on
};

}  // namespace ombrix::node
