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
  // The editor text of the row. %0, %1 and %2 stand for the parameters in the order of params, so
  // the text, the parameter list and the order of fetches in the routine have to change together.
  const char* text;
  // One entry for each value the routine fetches, in the same order and of the same kind: Object
  // goes with in.object(), Int with in.integer(), Float with in.decimal(). The fetches are
  // sequential, so two swapped entries would hand the routine the wrong values without a compile
  // error when both are of one kind.
  ParamList params;
  // Filled through action<&R::...>, which takes routines with parameters (Record&, ActionParams&)
  // as well as those without (Record&), so a row with an empty params list names a routine that
  // fetches nothing.
  ActionRoutine routine;
  const char* about = nullptr;  // the reference's sentence
};
// A condition row without its number. Apart from the flags it has the same shape as ActionDef;
// being a type of its own lets the overloads of at() choose the right table row from the argument
// alone.
struct ConditionDef {
  // Evaluated or Triggered in the rows below. The flags belong to the row and not to the routine,
  // so a plug-in can register the same routine under other flags with the four-argument at().
  ConditionFlags flags;
  // In condition texts %o, with the letter o, stands for the object itself, while %0, with the
  // digit, is the first parameter. The two look alike and both occur in texts such as "X position
  // of %o %0".
  const char* text;
  ParamList params;
  // The routines behind it return either bool, the answer itself, or int32_t, a value that the
  // host compares with the row's Compare parameter.
  ConditionRoutine routine;
  const char* about = nullptr;  // the reference's sentence
};
struct ExpressionDef {
  // Must agree with what the routine returns: Float for the float routines, Integer for the
  // int32_t ones. A plug-in that needs another kind overrides it in at() and leaves this
  // definition alone.
  ResultKind kind;
  // The texts below end with the opening parenthesis, also for expressions without parameters, as
  // in "XPosition(".
  const char* text;
  // Expression parameters are written ExpInt, not Int as in actions and conditions, because their
  // routines fetch from ExpressionParams.
  ParamList params;
  ExpressionRoutine routine;
  const char* about = nullptr;  // the reference's sentence
};

// The numbered row of a plug-in's table.
constexpr ActionRow at(int number, const ActionDef& d) { return {number, d.text, d.params, d.routine, d.about}; }
// The initialiser is positional, so its order has to follow the members of ConditionRow: the flags
// come second, directly after the number, where an action row has its text.
constexpr ConditionRow at(int number, const ConditionDef& d) {
  return {number, d.flags, d.text, d.params, d.routine, d.about};
}
// Same pattern as for conditions, with the result kind in second place. The number comes from the
// plug-in's own table, so one definition may have different numbers in different plug-ins.
constexpr ExpressionRow at(int number, const ExpressionDef& d) {
  return {number, d.kind, d.text, d.params, d.routine, d.about};
}
// A row registered with other flags or another result kind than the shared one (the
// camera's evaluated "Has collided with node: %0", the water's float "AutoCull("). A
// condition of other flags takes its own sentence: the shared one tells how it is raised.
constexpr ConditionRow at(int number, const ConditionDef& d, ConditionFlags flags, const char* about) {
  // d.flags and d.about are both left out on purpose: the caller must pass a sentence along with
  // the flags, since this overload has no default for it. Text, parameters and routine stay
  // shared.
  return {number, flags, d.text, d.params, d.routine, about};
}
// Changes the kind and nothing else. The sentence stays valid, because it tells what the value
// means and not how it is returned, and the routine is still the shared one: a Float row for
// autoCull calls the same int32_t routine.
constexpr ExpressionRow at(int number, const ExpressionDef& d, ResultKind kind) {
  return {number, kind, d.text, d.params, d.routine, d.about};
}

// Transform, visibility, culling, debug drawing, parent and attachment rows.
template <NodeTraits T>
struct NodeRows {
  using R = NodeRoutines<T>;
  // P, Rot and S are pointers to Vec3 members of NodeState, passed as template arguments together
  // with an axis: 0 is X, 1 is Y, 2 is Z. setComponent<P, 1> therefore writes position's Y. Being
  // constexpr is what allows their use as template arguments.
  static constexpr auto P = &NodeState::position;
  static constexpr auto Rot = &NodeState::rotation;
  static constexpr auto S = &NodeState::scale;
  // All conditions of this struct are evaluated ones; none is raised by the node itself. A
  // triggered row would need its own flag constant, as CollisionRows has.
  static constexpr auto E = ConditionFlags::Evaluated;
  // Goes with the routines that return float, refreshed and absolute; kInt goes with parentNode
  // and autoCull, which return int32_t.
  static constexpr auto kFloat = ResultKind::Float;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  // ---- Actions --------------------------------------------------------------------------
  //                                         text                                            parameters                                                                                              routine
  static constexpr ActionDef addToEngine          {"Add to Ombrix Engine (%0)",                     {Object("Select Ombrix Engine object")},                                                              action<&R::addToEngine>, "Adds the node to the selected engine's scene and records that engine; an object that is no engine changes nothing, and an engine the node was in before is not told."};
  // The routine sends the removal before it clears the engine pointer, because the message goes
  // out with the node's current handle. An object that is no engine returns before both steps, so
  // the node then stays attached to the engine it had.
  static constexpr ActionDef removeFromEngine     {"Remove from Ombrix Engine (%0)",                {Object("Select Ombrix Engine object")},                                                              action<&R::removeFromEngine>, "Tells the selected engine to drop the node and forgets the node's engine, even when the node was never in that one; an object that is no engine changes nothing."};
  // The engine's answer decides what is kept: a refusal records 0 and does not restore the earlier
  // parent. With parent 12 recorded, a request for 7 that the engine answers with 0 leaves the
  // parent at 0, not at 12. While detached nothing is sent and the parent becomes 0 whatever value
  // was given.
  static constexpr ActionDef setParentNode        {"Set Parent Node to %0",                         {Int("Enter Fixed Value of an Ombrix Node (0 for none)")},                                            action<&R::setParentNode>, "Asks the engine to hang the node under the node with that fixed value (0 for none) and records the parent only when the engine agrees; a node in no engine forgets its parent."};
  // setComponent stores first and sends afterwards, so the update carries the new value. Each of
  // these single-axis actions sends its own update; setting X, Y and Z one after the other costs
  // three updates where setPosition costs one. The word template after R:: is required because R
  // depends on T.
  static constexpr ActionDef setXCoordinate       {"Set X Coordinate to %0",                        {Float("Enter X Coordinate (decimal accepted)")},                                                     action<&R::template setComponent<P, 0>>, "Stores the X coordinate and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef setYCoordinate       {"Set Y Coordinate to %0",                        {Float("Enter Y Coordinate (decimal accepted)")},                                                     action<&R::template setComponent<P, 1>>, "Stores the Y coordinate and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef setZCoordinate       {"Set Z Coordinate to %0",                        {Float("Enter Z Coordinate (decimal accepted)")},                                                     action<&R::template setComponent<P, 2>>, "Stores the Z coordinate and tells the node's engine; a node in no engine only stores it."};
  // For node types with an angle hook, setComponent calls T::onAngleSet between storing the angle
  // and sending the update, and does so only while the node is attached. The test on Field is made
  // at compile time, so positions and scales never reach the hook.
  static constexpr ActionDef setXAngle            {"Set X Angle to %0",                             {Float("Enter X Angle (decimal accepted)")},                                                          action<&R::template setComponent<Rot, 0>>, "Stores the X angle and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef setYAngle            {"Set Y Angle to %0",                             {Float("Enter Y Angle (decimal accepted)")},                                                          action<&R::template setComponent<Rot, 1>>, "Stores the Y angle and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef setZAngle            {"Set Z Angle to %0",                             {Float("Enter Z Angle (decimal accepted)")},                                                          action<&R::template setComponent<Rot, 2>>, "Stores the Z angle and tells the node's engine; a node in no engine only stores it."};
  // The factor is stored as it comes: setComponent neither clamps nor tests it, so 0 and negative
  // scales go to the engine like any other value.
  static constexpr ActionDef setXScale            {"Set X Scale to %0",                             {Float("Enter X Scale (decimal accepted)")},                                                          action<&R::template setComponent<S, 0>>, "Stores the X scale and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef setYScale            {"Set Y Scale to %0",                             {Float("Enter Y Scale (decimal accepted)")},                                                          action<&R::template setComponent<S, 1>>, "Stores the Y scale and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef setZScale            {"Set Z Scale to %0",                             {Float("Enter Z Scale (decimal accepted)")},                                                          action<&R::template setComponent<S, 2>>, "Stores the Z scale and tells the node's engine; a node in no engine only stores it."};
  // uint8_t{1} gives setFixed a constant of the field's own type, since its Value parameter is
  // auto and takes the type it is given. The action has no parameters because the value is part of
  // the routine's template arguments.
  static constexpr ActionDef show                 {"Show",                                          {},                                                                                                   action<&R::template setFixed<&NodeState::visible, uint8_t{1}>>, "Makes the node visible and tells its engine; a node in no engine only stores it."};
  static constexpr ActionDef hide                 {"Hide",                                          {},                                                                                                   action<&R::template setFixed<&NodeState::visible, uint8_t{0}>>, "Makes the node invisible and tells its engine; a node in no engine only stores it."};
  // setSwitch turns the number into 0 or 1 before storing it, so 5 and -1 are both kept as 1. The
  // byte then holds the same values that Show and Hide write.
  static constexpr ActionDef setVisibility        {"Set visibility to %0",                          {Int("Set visibility (0 = hide, 1 = show)")},                                                         action<&R::template setSwitch<&NodeState::visible>>, "Shows the node for any value but 0 and hides it for 0, then tells its engine; a node in no engine only stores it."};
  // The cast turns the enumerator into int16_t, the same type setCulling stores. The four fixed
  // modes skip the clamp because their values are constants; only the numeric action takes a value
  // from outside.
  static constexpr ActionDef cullingBox           {"Set Automatic Culling mode to Box",             {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::Box)>>, "Sets automatic culling to Box and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef cullingFrustumBox    {"Set Automatic Culling mode to Frustum Box",     {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::FrustumBox)>>, "Sets automatic culling to Frustum Box and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef cullingFrustumSphere {"Set Automatic Culling mode to Frustum Sphere",  {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::FrustumSphere)>>, "Sets automatic culling to Frustum Sphere and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef cullingOff           {"Set Automatic Culling mode to Off",             {},                                                                                                   action<&R::template setFixed<&NodeState::culling, int16_t(CullingMode::Off)>>, "Turns automatic culling off and tells the node's engine; a node in no engine only stores it."};
  // The clamp keeps the stored mode within 0 to 3: -2 becomes 0 (Off) and 7 becomes 3 (Frustum
  // Sphere). AutoCull( later returns the clamped number, not the one that was entered.
  static constexpr ActionDef setCulling           {"Set Automatic Culling mode to %0",              {Int("Set Automatic Culling mode (0 = Off, 1 = Box, 2 = Frustum Box, 3 = Frustum Sphere)")},          action<&R::setCulling>, "Sets automatic culling by number, a value outside 0 to 3 clamped into it, and tells the node's engine; a node in no engine only stores it."};
  static constexpr ActionDef debugOff             {"Draw Debug Data: Off",                          {},                                                                                                   action<&R::template setFixed<&NodeState::debug, uint8_t{0}>>, "Stops the engine drawing the node's debug data; a node in no engine only stores it."};
  static constexpr ActionDef debugOn              {"Draw Debug Data: On",                           {},                                                                                                   action<&R::template setFixed<&NodeState::debug, uint8_t{1}>>, "Makes the engine draw the node's debug data; a node in no engine only stores it."};
  // Shares setSwitch with the visibility action, with another byte of the node state as its
  // template argument, so the rule that any non-zero value means on is written in one place.
  static constexpr ActionDef setDebug             {"Draw Debug Data: %0",                           {Int("Set Draw Debug Data (0 = Off, 1 = On)")},                                                       action<&R::template setSwitch<&NodeState::debug>>, "Turns debug drawing on for any value but 0 and off for 0, then tells the node's engine; a node in no engine only stores it."};
  // The parameter order is the order of the fetches: setVector reads x, y and z into locals and
  // then stores them as one Vec3. The engine therefore never gets an update with a new X beside an
  // old Z, which three separate actions do produce.
  static constexpr ActionDef setPosition          {"Set Position to %0, %1, %2",                    {Float("Enter X Coordinate (decimal accepted)"), Float("Enter Y Coordinate (decimal accepted)"), Float("Enter Z Coordinate (decimal accepted)")}, action<&R::template setVector<P>>, "Stores the three coordinates and tells the node's engine once; a node in no engine only stores them."};
  // Goes through setVector, which stores and updates but contains no call to T::onAngleSet. The
  // angle hook belongs to the path of the three single-angle actions, so replacing them with this
  // one also changes whether the hook runs.
  static constexpr ActionDef setRotation          {"Set Rotation to %0, %1, %2",                    {Float("Enter X Angle (decimal accepted)"), Float("Enter Y Angle (decimal accepted)"), Float("Enter Z Angle (decimal accepted)")},                action<&R::template setVector<Rot>>, "Stores the three angles and tells the node's engine once; a node in no engine only stores them."};
  static constexpr ActionDef setScale             {"Set Scale to %0, %1, %2",                       {Float("Enter X Scale (decimal accepted)"), Float("Enter Y Scale (decimal accepted)"), Float("Enter Z Scale (decimal accepted)")},                action<&R::template setVector<S>>, "Stores the three scales and tells the node's engine once; a node in no engine only stores them."};
  // The fixed value is fetched before the attachment test. While attached, the command is sent
  // even when the value is 0 or matches no object, with a null target. The ordinary update follows
  // the command, never the other way round, and the engine's reply is not read.
  static constexpr ActionDef rotateXToTarget      {"Rotate X to Target Object %0",                  {Int("Enter Target Fixed Value")},                                                                    action<&R::rotateXToTarget>, "Asks the engine to turn the node's X axis toward the node with that fixed value, then sends the node's settings; a node in no engine does nothing."};

  // ---- Conditions -----------------------------------------------------------------------
  //                                            flags text                                    parameters                                   routine
  static constexpr ConditionDef addedToEngine       {E, "%o : Added to Ombrix Engine (%0)",  {Int("Enter Ombrix Engine Fixed Value")},    condition<&R::addedToEngine>, "True when the node is in the engine with that fixed value; false for a value that names no engine."};
  // This test can change the node. While attached, the engine is asked first and an answer of 0
  // clears the recorded parent; then the host looks the parent up by its fixed value, and a failed
  // lookup clears it too. A detached node skips the first step and can still answer true, unlike
  // ParentNode(, which forgets the parent in that case.
  static constexpr ConditionDef hasParentNode       {E, "%o : Has Parent Node",              {},                                          condition<&R::hasParentNode>, "True when the node has a parent that still exists, confirmed by the engine when the node is in one; a parent that is gone is forgotten."};
  // compareComponent fetches no parameter: it returns the left-hand value and the host does the
  // comparing. Because of the truncation 2.9 compares as 2 and -0.5 as 0, so "equal to 0" holds
  // for any position strictly between -1 and 1.
  static constexpr ConditionDef compareXPosition    {E, "X position of %o %0",               {Compare("Compare X position to a value")},  condition<&R::template compareComponent<P, 0>>, "Compares the X position, truncated toward zero, with the value: the engine's when the node is in one, else the stored one."};
  static constexpr ConditionDef compareYPosition    {E, "Y position of %o %0",               {Compare("Compare Y position to a value")},  condition<&R::template compareComponent<P, 1>>, "Compares the Y position, truncated toward zero, with the value: the engine's when the node is in one, else the stored one."};
  static constexpr ConditionDef compareZPosition    {E, "Z position of %o %0",               {Compare("Compare Z position to a value")},  condition<&R::template compareComponent<P, 2>>, "Compares the Z position, truncated toward zero, with the value: the engine's when the node is in one, else the stored one."};
  // byteIsSet reads the stored byte and sends nothing, so the result is the same for attached and
  // detached nodes.
  static constexpr ConditionDef isVisible           {E, "%o : Is visible",                   {},                                          condition<&R::template byteIsSet<&NodeState::visible>>, "True when the node's own visibility is on; its parents are not looked at."};
  static constexpr ConditionDef isDrawingDebugData  {E, "%o : Is Drawing Debug Data",        {},                                          condition<&R::template byteIsSet<&NodeState::debug>>, "True when debug drawing is on."};
  // The engine is asked only when the node has a recorded parent and is attached. In the other
  // cases no parent could hide it as far as the node knows, and the stored byte is the whole
  // answer, the same one isVisible gives.
  static constexpr ConditionDef isTrulyVisible      {E, "%o : Is truly visible",             {},                                          condition<&R::isTrulyVisible>, "True when the node and its parents are visible, asked of the engine for a node with a parent in an engine; otherwise the node's own visibility."};

  // ---- Expressions ----------------------------------------------------------------------
  //                                             kind    text                   parameters routine
  static constexpr ExpressionDef parentNode         {kInt,   "ParentNode(",         {}, expression<&R::parentNode>, "The fixed value of the node's parent, confirmed by the engine, 0 for none; a node in no engine forgets its parent and gives 0."};
  // Goes through Link::refresh, the same path the position conditions use, but keeps the fraction:
  // a position of 2.9 is 2.9 here and 2 in the comparison.
  static constexpr ExpressionDef xPosition          {kFloat, "XPosition(",          {}, expression<&R::template refreshed<P, 0>>, "The X position, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef yPosition          {kFloat, "YPosition(",          {}, expression<&R::template refreshed<P, 1>>, "The Y position, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef zPosition          {kFloat, "ZPosition(",          {}, expression<&R::template refreshed<P, 2>>, "The Z position, refreshed from the engine when the node is in one; otherwise the stored value."};
  // The angles take the same route as the positions, with Rot in place of P; the axis number picks
  // the component out of the refreshed vector.
  static constexpr ExpressionDef xRotation          {kFloat, "XRotation(",          {}, expression<&R::template refreshed<Rot, 0>>, "The X angle, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef yRotation          {kFloat, "YRotation(",          {}, expression<&R::template refreshed<Rot, 1>>, "The Y angle, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef zRotation          {kFloat, "ZRotation(",          {}, expression<&R::template refreshed<Rot, 2>>, "The Z angle, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef xScale             {kFloat, "XScale(",             {}, expression<&R::template refreshed<S, 0>>, "The X scale, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef yScale             {kFloat, "YScale(",             {}, expression<&R::template refreshed<S, 1>>, "The Y scale, refreshed from the engine when the node is in one; otherwise the stored value."};
  static constexpr ExpressionDef zScale             {kFloat, "ZScale(",             {}, expression<&R::template refreshed<S, 2>>, "The Z scale, refreshed from the engine when the node is in one; otherwise the stored value."};
  // Returns the stored mode without asking the engine. The actions above keep it within 0 to 3,
  // the numeric one by clamping and the others by their constants. It is an Integer row here
  // because autoCull returns int32_t.
  static constexpr ExpressionDef autoCull           {kInt,   "AutoCull(",           {}, expression<&R::autoCull>, "The automatic culling mode: 0 Off, 1 Box, 2 Frustum Box, 3 Frustum Sphere."};
  // absolute copies nothing into the node state, so reading it leaves the node's own position as
  // it was. Without a parent it returns the stored component directly and does not go through
  // Link::refresh, which is where it differs from XPosition( for an attached node.
  static constexpr ExpressionDef absoluteXPosition  {kFloat, "AbsoluteXPosition(",  {}, expression<&R::template absolute<P, 0>>, "The X position in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  static constexpr ExpressionDef absoluteYPosition  {kFloat, "AbsoluteYPosition(",  {}, expression<&R::template absolute<P, 1>>, "The Y position in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  static constexpr ExpressionDef absoluteZPosition  {kFloat, "AbsoluteZPosition(",  {}, expression<&R::template absolute<P, 2>>, "The Z position in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  // absoluteQueryFor<Field>() picks the engine query from the member pointer, so Rot here selects
  // another query than P does. A further absolute vector would need a query for its field as well
  // as a row.
  static constexpr ExpressionDef absoluteXRotation  {kFloat, "AbsoluteXRotation(",  {}, expression<&R::template absolute<Rot, 0>>, "The X angle in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  static constexpr ExpressionDef absoluteYRotation  {kFloat, "AbsoluteYRotation(",  {}, expression<&R::template absolute<Rot, 1>>, "The Y angle in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  static constexpr ExpressionDef absoluteZRotation  {kFloat, "AbsoluteZRotation(",  {}, expression<&R::template absolute<Rot, 2>>, "The Z angle in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  // As with the other absolute rows, the engine is asked once for each expression and one axis of
  // its answer is used; reading all three scales of a child node makes three queries.
  static constexpr ExpressionDef absoluteXScale     {kFloat, "AbsoluteXScale(",     {}, expression<&R::template absolute<S, 0>>, "The X scale in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  static constexpr ExpressionDef absoluteYScale     {kFloat, "AbsoluteYScale(",     {}, expression<&R::template absolute<S, 1>>, "The Y scale in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  static constexpr ExpressionDef absoluteZScale     {kFloat, "AbsoluteZScale(",     {}, expression<&R::template absolute<S, 2>>, "The Z scale in the world, asked of the engine for a node with a parent in an engine; otherwise the node's own stored value."};
  // clang-format on
};

// Collision rows.
template <NodeTraits T>
struct CollisionRows {
  using R = CollisionRoutines<T>;
  // Rad and Tr point into NodeState and go to shape and setting, which write and read the node's
  // own collision settings.
  static constexpr auto Rad = &NodeState::collisionRadius;
  static constexpr auto Tr = &NodeState::collisionTranslation;
  // Loc, Int_ and Tgt point into CollisionRecord, not NodeState, so they fit collisionVector and
  // would not compile with shape or setting.
  static constexpr auto Loc = &CollisionRecord::location;
  // The underscore keeps the name apart from Int, the parameter builder used in the rows of this
  // struct; a member called Int would hide it.
  static constexpr auto Int_ = &CollisionRecord::intersection;
  static constexpr auto Tgt = &CollisionRecord::targetLocation;
  static constexpr auto E = ConditionFlags::Evaluated;
  // Not to be confused with Tr, the collision translation above: this is the flag of the two
  // conditions that a collision report raises.
  static constexpr auto Tr_ = ConditionFlags::Triggered;
  static constexpr auto kFloat = ResultKind::Float;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  //                                                   text                                  parameters                                         routine
  static constexpr ActionDef useCollisionsOn             {"Use Collisions: On",                 {},                                                action<&R::useCollisionsOn>, "Turns collision checks on and tells the node's engine; a node in no engine only stores it."};
  // For types with kCollisionsOffDropsChain, setUse also drops the recorded chain, before the
  // update is sent. For the others the chain stays recorded but hidden, since chain() returns null
  // while the switch is 0; turning collisions on again makes it readable, provided the node's live
  // engine built it.
  static constexpr ActionDef useCollisionsOff            {"Use Collisions: Off",                {},                                                action<&R::useCollisionsOff>, "Turns collision checks off and tells the node's engine; a node in no engine only stores it."};
  // The value is reduced to 0 or 1 before it is stored, and that matters: shape tests
  // useCollisions == 1 while the queries test it against 0. A stored 5 would count as on for the
  // queries and yet stop the radius and translation actions from reporting.
  static constexpr ActionDef setUseCollisions            {"Use Collisions: %0",                 {Int("Set Use Collisions (0 = Off, 1 = On)")},     action<&R::setUseCollisions>, "Turns collision checks on for any value but 0 and off for 0, then tells the node's engine; a node in no engine only stores it."};
  // shape compares with == before storing, so setting 0.5 twice runs at most one report, and 0.0
  // and -0.0 count as unchanged. The new value is stored before the report, which therefore works
  // with it. While collisions are off the value is only kept, and shape itself sends no update.
  static constexpr ActionDef setCollisionXRadius         {"Set Collision X Radius to %0",       {Float("Enter X Radius (decimal accepted)")},      action<&R::template shape<Rad, 0>>, "Stores the collision X radius and, with collisions on and the node in an engine, checks collisions at once; an unchanged value does nothing."};
  static constexpr ActionDef setCollisionYRadius         {"Set Collision Y Radius to %0",       {Float("Enter Y Radius (decimal accepted)")},      action<&R::template shape<Rad, 1>>, "Stores the collision Y radius and, with collisions on and the node in an engine, checks collisions at once; an unchanged value does nothing."};
  // Each changed component runs its own report. Setting the X, Y and Z radius in a row on an
  // attached node with collisions on makes three reports, the first two with a partly changed
  // ellipsoid; turning collisions off around the three actions avoids them.
  static constexpr ActionDef setCollisionZRadius         {"Set Collision Z Radius to %0",       {Float("Enter Z Radius (decimal accepted)")},      action<&R::template shape<Rad, 2>>, "Stores the collision Z radius and, with collisions on and the node in an engine, checks collisions at once; an unchanged value does nothing."};
  // Same routine as for the radii, with Tr as the field: the unchanged test looks at this one
  // component, not at the whole translation vector.
  static constexpr ActionDef setCollisionXTranslation    {"Set Collision X Translation to %0",  {Float("Enter X Translation (decimal accepted)")}, action<&R::template shape<Tr, 0>>, "Stores the collision X translation and, with collisions on and the node in an engine, checks collisions at once; an unchanged value does nothing."};
  static constexpr ActionDef setCollisionYTranslation    {"Set Collision Y Translation to %0",  {Float("Enter Y Translation (decimal accepted)")}, action<&R::template shape<Tr, 1>>, "Stores the collision Y translation and, with collisions on and the node in an engine, checks collisions at once; an unchanged value does nothing."};
  static constexpr ActionDef setCollisionZTranslation    {"Set Collision Z Translation to %0",  {Float("Enter Z Translation (decimal accepted)")}, action<&R::template shape<Tr, 2>>, "Stores the collision Z translation and, with collisions on and the node in an engine, checks collisions at once; an unchanged value does nothing."};

  //                                                      flags text                                   parameters                                                                   routine
  static constexpr ConditionDef usesCollisions             {E,   "%o : Uses collisions",               {},                                                                          condition<&R::usesCollisions>, "True when collision checks are on."};
  // For types with kCollisionConditionsUpdateFirst an update is sent before the chain is looked
  // at, and chain() is called after it, so the checks on the switch and on the engine apply to the
  // state the update leaves behind. Testing this condition can therefore cause engine traffic.
  static constexpr ConditionDef hasCollided                {Tr_, "%o : Has collided with a node",      {},                                                                          condition<&R::hasCollided>, "Raised when a collision check finds the node touching another; tested, true while collisions are on and any collision is recorded."};
  // The fixed value is matched against the whole recorded chain, not just against the collision
  // that raised the event. With nodes 7 and 9 both recorded, the condition for 7 is true also
  // while the collision with 9 is being reported; FVLastCollision( tells which one it is.
  static constexpr ConditionDef hasCollidedWith            {Tr_, "%o : Has collided with node: %0",    {Int("Enter Fixed Value of Ombrix Node that the object may collide with")},  condition<&R::hasCollidedWith>, "Raised when a collision check finds the node touching another; true while collisions are on and a recorded collision names the node with that fixed value."};

  //                                                      kind    text                          parameters                                   routine
  static constexpr ExpressionDef collisionXRadius          {kFloat, "CollisionXRadius(",          {},                                          expression<&R::template setting<Rad, 0>>, "The collision X radius as stored."};
  static constexpr ExpressionDef collisionYRadius          {kFloat, "CollisionYRadius(",          {},                                          expression<&R::template setting<Rad, 1>>, "The collision Y radius as stored."};
  static constexpr ExpressionDef collisionZRadius          {kFloat, "CollisionZRadius(",          {},                                          expression<&R::template setting<Rad, 2>>, "The collision Z radius as stored."};
  // The translation is read the same way as the radius; no refresh path exists for either of them.
  static constexpr ExpressionDef collisionXTranslation     {kFloat, "CollisionXTranslation(",     {},                                          expression<&R::template setting<Tr, 0>>, "The collision X translation as stored."};
  static constexpr ExpressionDef collisionYTranslation     {kFloat, "CollisionYTranslation(",     {},                                          expression<&R::template setting<Tr, 1>>, "The collision Y translation as stored."};
  static constexpr ExpressionDef collisionZTranslation     {kFloat, "CollisionZTranslation(",     {},                                          expression<&R::template setting<Tr, 2>>, "The collision Z translation as stored."};
  // The parameter is a node's fixed value, not a position in the chain. collisionVector takes the
  // first record that names this node, so a second record for the same node is not reachable here.
  // A result of 0 may also be a real coordinate; the condition with the same fixed value tells the
  // two apart.
  static constexpr ExpressionDef xCollisionIntersection    {kFloat, "XCollisionIntersection(",    {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Int_, 0>>, "The X of the intersection in the recorded collision with the node of that fixed value: where the line from the node's ellipsoid centre to the collision point leaves the ellipsoid; 0 when collisions are off or no such collision is recorded."};
  static constexpr ExpressionDef yCollisionIntersection    {kFloat, "YCollisionIntersection(",    {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Int_, 1>>, "The Y of the intersection in the recorded collision with the node of that fixed value: where the line from the node's ellipsoid centre to the collision point leaves the ellipsoid; 0 when collisions are off or no such collision is recorded."};
  static constexpr ExpressionDef zCollisionIntersection    {kFloat, "ZCollisionIntersection(",    {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Int_, 2>>, "The Z of the intersection in the recorded collision with the node of that fixed value: where the line from the node's ellipsoid centre to the collision point leaves the ellipsoid; 0 when collisions are off or no such collision is recorded."};
  // Needs no parameter because the chain's head carries collisionIndex, which selects the record
  // being reported. The value returned can be passed straight to the location expressions, for
  // example XCollisionLocation(FVLastCollision()), though these search by node and return the
  // first record that names it.
  static constexpr ExpressionDef fvLastCollision           {kInt,   "FVLastCollision(",           {},                                          expression<&R::fvLastCollision>, "The fixed value of the other node in the collision being reported; 0 when collisions are off or none is being reported."};
  // Differs from the intersection rows only in the member pointer. Unlike the two collision
  // conditions, these expressions do not call updateFirst: they read the chain as it stands.
  static constexpr ExpressionDef xCollisionLocation        {kFloat, "XCollisionLocation(",        {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Loc, 0>>, "The X of the collision point in the recorded collision with the node of that fixed value: the point of that node's surface nearest to the node's ellipsoid centre; 0 when collisions are off or no such collision is recorded."};
  static constexpr ExpressionDef yCollisionLocation        {kFloat, "YCollisionLocation(",        {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Loc, 1>>, "The Y of the collision point in the recorded collision with the node of that fixed value: the point of that node's surface nearest to the node's ellipsoid centre; 0 when collisions are off or no such collision is recorded."};
  static constexpr ExpressionDef zCollisionLocation        {kFloat, "ZCollisionLocation(",        {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Loc, 2>>, "The Z of the collision point in the recorded collision with the node of that fixed value: the point of that node's surface nearest to the node's ellipsoid centre; 0 when collisions are off or no such collision is recorded."};
  // The target location is read from the record and nothing moves the node to it; a game that
  // wants the node there has to pass the three values to the position action itself.
  static constexpr ExpressionDef xCollisionTargetLocation  {kFloat, "XCollisionTargetLocation(",  {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Tgt, 0>>, "The X of where the node could stand in the recorded collision with the node of that fixed value: its ellipsoid's centre backed off along the line to the collision point until it only touches that node; 0 when collisions are off or no such collision is recorded."};
  static constexpr ExpressionDef yCollisionTargetLocation  {kFloat, "YCollisionTargetLocation(",  {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Tgt, 1>>, "The Y of where the node could stand in the recorded collision with the node of that fixed value: its ellipsoid's centre backed off along the line to the collision point until it only touches that node; 0 when collisions are off or no such collision is recorded."};
  static constexpr ExpressionDef zCollisionTargetLocation  {kFloat, "ZCollisionTargetLocation(",  {ExpInt("Enter Fixed Value of Ombrix Node")}, expression<&R::template collisionVector<Tgt, 2>>, "The Z of where the node could stand in the recorded collision with the node of that fixed value: its ellipsoid's centre backed off along the line to the collision point until it only touches that node; 0 when collisions are off or no such collision is recorded."};
  // clang-format on
};

// Material slot rows: the list form (the primitive) and the single-slot form (the water).
template <ListSlotTraits T>
struct MaterialListRows {
  using R = MaterialRoutines<T>;
  // Both conditions of the list form are evaluated ones: loading a material raises no event.
  static constexpr auto E = ConditionFlags::Evaluated;
  // Handles and counts alike are int32_t, so both expressions are Integer rows.
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  static constexpr ActionDef loadMaterialAt                 {"Load Material %0 into index %1",         {Int("Get material from Material Cache Object (0 to clear)"), Int("Enter index of node's material")}, action<&R::loadMaterialAt>, "Puts the material handle (0 clears) in the node's material slot at that index and tells the engine; a node in no engine, a bad index or the cache's -1 for a missing material change nothing."};
  // An index outside the list and an empty slot give the same false. After a single load into
  // index 2 the list has three slots: 0 and 1 are empty and 2 is set, so this is true for 2 and
  // false for 0, 1, 3 and -1.
  static constexpr ConditionDef hasLoadedMaterialAt         {E, "%o : Has loaded a material at %0",    {Int("Enter index of node's material")},                                                              condition<&R::hasLoadedMaterialAt>, "True when the node's material slot at that index holds a material; false for a bad index."};
  // The handle comes first and the index second, as in the load action. Handle 0 asks for an empty
  // slot that exists: after a single load into index 2, handle 0 matches at index 1 but not at
  // index 3, which is outside the list. The load action never stores -1, so a missing material
  // does not match a slot it filled.
  static constexpr ConditionDef hasLoadedMaterialAtIndex    {E, "%o : Has loaded material: %0 at %1",  {Int("Get material from Material Cache Object (0 to clear)"), Int("Enter index of node's material")}, condition<&R::hasLoadedMaterialAtIndex>, "True when the node's material slot at that index holds that material handle; false for a bad index."};
  // The count arrives in argument56 of the engine's reply and is unrelated to the size of the slot
  // list: a mesh may take five materials while the list has one slot, or none before the first
  // load.
  static constexpr ExpressionDef reqMaterialCount           {kInt, "ReqMaterialCount(",                {},                                                                                                   expression<&R::reqMaterialCount>, "The number of materials the node's mesh takes, asked of the engine; 0 for a node in no engine."};
  // Because 0 stands both for an empty slot and for an index outside the list, it cannot show how
  // long the list is. A handle may read as negative in a 32-bit process, so test it against 0 and
  // not for being greater.
  static constexpr ExpressionDef aLoadedMaterial            {kInt, "ALoadedMaterial(",                 {ExpInt("Enter index of node's material")},                                                           expression<&R::aLoadedMaterial>, "The material handle in the node's slot at that index; 0 for an empty slot or a bad index."};
  // clang-format on
};

// Constrained by SingleSlotTraits like the routines it names: their requires clauses exclude other
// node types, so a type without kLoadedMaterial fails at this constraint and not deep inside a
// row.
template <SingleSlotTraits T>
struct MaterialSlotRows {
  using R = MaterialRoutines<T>;
  // The handle is one field of the record here and not a list, so none of these rows takes an
  // index.
  static constexpr auto E = ConditionFlags::Evaluated;
  static constexpr auto kInt = ResultKind::Integer;

  // clang-format off
  static constexpr ActionDef loadMaterial                   {"Load Material %0",                       {Int("Get material from Material Cache Object (0 to clear)")},  action<&R::loadMaterial>, "Gives the node the material handle (0 clears) and tells the engine; a node in no engine or the cache's -1 for a missing material change nothing."};
  // Reads the stored handle without asking the engine. After a load of 0 it is false again, since
  // clearing stores 0 like any other handle.
  static constexpr ConditionDef hasLoadedMaterial           {E, "%o : Has loaded a material",          {},                                                             condition<&R::hasLoadedMaterial>, "True when the node holds a material."};
  // With handle 0 it is true exactly when the node holds no material, the opposite of the
  // condition above. The load action returns before storing -1, so a handle the cache did not find
  // does not match one stored by it.
  static constexpr ConditionDef hasLoadedMaterialIs         {E, "%o : Has loaded material: %0",        {Int("Get material from Material Cache Object (0 to clear)")},  condition<&R::hasLoadedMaterialIs>, "True when the node holds that material handle."};
  // The handle is returned as stored, so a negative value can be a real material; only 0 means
  // none. loadMaterial stores the handle before it sends it to the engine as slot 0.
  static constexpr ExpressionDef loadedMaterial             {kInt, "LoadedMaterial(",                  {},                                                             expression<&R::loadedMaterial>, "The node's material handle, 0 for none."};
  // clang-format on
};

}  // namespace ombrix::node
