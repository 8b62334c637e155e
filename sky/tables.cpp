/*
 * Builds the sky's condition, action and expression tables at compile time and hands them to one
 * registry object. Rows tie a number and a text to a routine, mostly one from sky/routines.h
 * wrapped by condition, action or expression, so the behaviour itself lives elsewhere. The face
 * and dome image rows come from repeated includes of one .def file, each steered by two macros.
 * Static assertions then check the numbering, the row counts, sample texts and the image rows, so
 * that a slip in these stops the build.
 */
#include "sky/tables.h"

#include <iterator>
#include <string_view>

#include "sky/layout.h"
#include "sky/routines.h"

namespace ombrix::sky {
namespace {

// clang-format off
constexpr ConditionRow kConditions[] = {
  //  no  flags                      text                                  parameters                                  routine
  {   0, ConditionFlags::Evaluated, "%o : Added to Ombrix Engine (%0)",   {Int("Enter Ombrix Engine Fixed Value")},   condition<isAddedToEngine>, "True when the sky is in the engine with that fixed value; false for a value that names no engine."},
  {   1, ConditionFlags::Evaluated, "%o : Is visible",                    {},                                         condition<isVisible>, "True when the sky is visible."},
  {   2, ConditionFlags::Evaluated, "%o : Is a skybox",                   {},                                         condition<isSkybox>, "True when the sky is a sky box, false for a dome."},
};

// A row's parameter list has to agree with what its routine reads, in number, kind and order:
// setVector takes three decimals as x, y and z, so rows 36 and 40 list three Float parameters in
// that order. Each include of the .def adds three rows. The includes with index 0 to 5 start at 5
// + 3 * index, so Back, with index 5, fills 20 to 22. The dome's include has index 6 but starts at
// 26, because 23 to 25 hold the sky type actions. Both macros get new values before each include
// with no #undef here, so the .def has to undefine them.
constexpr ActionRow kActions[] = {
  //  no  text                                              parameters                                                         routine
  {   0, "Add to Ombrix Engine (%0)",                       {Object("Select Ombrix Engine object")},                          action<addToEngine>, "Adds the sky to the selected engine and records that engine; an object that is no engine changes nothing."},
  {   1, "Remove from Ombrix Engine (%0)",                  {Object("Select Ombrix Engine object")},                          action<removeFromEngine>, "Tells the selected engine to drop the sky and forgets the sky's engine; an object that is no engine changes nothing."},
  {   2, "Show",                                            {},                                                               action<show>, "Makes the sky visible and tells its engine; a sky in no live engine only stores it."},
  {   3, "Hide",                                            {},                                                               action<hide>, "Makes the sky invisible and tells its engine; a sky in no live engine only stores it."},
  {   4, "Set visibility to %0",                            {Int("Set visibility (0 = hide, 1 = show)")},                     action<setVisibility>, "Shows the sky for any value but 0 and hides it for 0, then tells its engine; a sky in no live engine only stores it."},
  // 5 to 22: top, bottom, left, right, front and back faces, three rows each.
#define OMBRIX_SKY_FACE_INDEX 0
#define OMBRIX_SKY_FACE_WORD "Top"
#include "sky/face_actions.def"
#define OMBRIX_SKY_FACE_INDEX 1
#define OMBRIX_SKY_FACE_WORD "Bottom"
#include "sky/face_actions.def"
#define OMBRIX_SKY_FACE_INDEX 2
#define OMBRIX_SKY_FACE_WORD "Left"
#include "sky/face_actions.def"
#define OMBRIX_SKY_FACE_INDEX 3
#define OMBRIX_SKY_FACE_WORD "Right"
#include "sky/face_actions.def"
#define OMBRIX_SKY_FACE_INDEX 4
#define OMBRIX_SKY_FACE_WORD "Front"
#include "sky/face_actions.def"
#define OMBRIX_SKY_FACE_INDEX 5
#define OMBRIX_SKY_FACE_WORD "Back"
#include "sky/face_actions.def"
  {  23, "Sky Type: Skybox",                                {},                                                               action<setSkybox>, "Makes the sky a sky box and tells its engine; a sky in no live engine only stores it."},
  {  24, "Sky Type: Skydome",                               {},                                                               action<setSkydome>, "Makes the sky a dome and tells its engine; a sky in no live engine only stores it."},
  {  25, "Sky type: %0",                                    {Int("Set sky type (0 = Skybox, 1 = Skydome)")},                  action<setSkyType>, "Makes the sky a dome for any value but 0 and a sky box for 0, then tells its engine; a sky in no live engine only stores it."},
  // 26 to 28: the dome.
#define OMBRIX_SKY_FACE_INDEX 6
#define OMBRIX_SKY_FACE_WORD "Skydome"
#include "sky/face_actions.def"
  {  29, "Set Skydome Horizontal Resolution to %0",         {Int("Enter Horizontal Resolution (default: 16)")},               action<setHorizontalResolution>, "Stores the dome's horizontal resolution, a negative one as 0, and tells the sky's engine; a sky in no live engine only stores it."},
  {  30, "Set Skydome Vertical Resolution to %0",           {Int("Enter Vertical Resolution (default: 8)")},                  action<setVerticalResolution>, "Stores the dome's vertical resolution, a negative one as 0, and tells the sky's engine; a sky in no live engine only stores it."},
  {  31, "Set Skydome Texture Height percentage to %0",     {Float("Enter Texture Height percentage (0.0 - 1.0, default: 0.9)")}, action<setTextureHeight>, "Stores the share of the texture's height spread over the dome from its top to its rim (at 0.5 the image's top half covers the whole dome), clamped to 0 to 1, and tells the sky's engine; a sky in no live engine only stores it."},
  {  32, "Set Skydome Sphere percentage to %0",             {Float("Enter Sphere percentage (0.0 - 1.0, default: 1.0)")},     action<setSpherePart>, "Stores the part of a sphere the dome is, clamped to 0 to 1, and tells the sky's engine; a sky in no live engine only stores it."},
  {  33, "Set X Angle to %0",                               {Float("Enter X Angle (decimal accepted)")},                      action<setAxis<kRotation, 0>>, "Stores the sky's X angle and tells its engine; a sky in no live engine only stores it."},
  {  34, "Set Y Angle to %0",                               {Float("Enter Y Angle (decimal accepted)")},                      action<setAxis<kRotation, 1>>, "Stores the sky's Y angle and tells its engine; a sky in no live engine only stores it."},
  {  35, "Set Z Angle to %0",                               {Float("Enter Z Angle (decimal accepted)")},                      action<setAxis<kRotation, 2>>, "Stores the sky's Z angle and tells its engine; a sky in no live engine only stores it."},
  {  36, "Set Rotation to %0, %1, %2",                      {Float("Enter X Angle (decimal accepted)"), Float("Enter Y Angle (decimal accepted)"), Float("Enter Z Angle (decimal accepted)")}, action<setAll<kRotation>>, "Stores the sky's three angles and tells its engine once; a sky in no live engine only stores it."},
  {  37, "Set X Scale to %0",                               {Float("Enter X Scale (decimal accepted)")},                      action<setAxis<kScale, 0>>, "Stores the sky's X scale and tells its engine; a sky in no live engine only stores it."},
  {  38, "Set Y Scale to %0",                               {Float("Enter Y Scale (decimal accepted)")},                      action<setAxis<kScale, 1>>, "Stores the sky's Y scale and tells its engine; a sky in no live engine only stores it."},
  {  39, "Set Z Scale to %0",                               {Float("Enter Z Scale (decimal accepted)")},                      action<setAxis<kScale, 2>>, "Stores the sky's Z scale and tells its engine; a sky in no live engine only stores it."},
  {  40, "Set Scale to %0, %1, %2",                         {Float("Enter X Scale (decimal accepted)"), Float("Enter Y Scale (decimal accepted)"), Float("Enter Z Scale (decimal accepted)")}, action<setAll<kScale>>, "Stores the sky's three scales and tells its engine once; a sky in no live engine only stores it."},
};

// The result kind has to match the routine's return type: the two resolutions are int32_t, and all
// the others are float. In the queried rows the field and the engine command belong together,
// because queryComponent stores the engine's answer in that field. Pairing kRotation with GetScale
// would still compile, but it would overwrite the stored angle with a scale.
constexpr ExpressionRow kExpressions[] = {
  //  no  kind                 text                   parameters  routine
  {   0, ResultKind::Integer, "DomeHorRes(",         {},         expression<horizontalResolution>, "The dome's horizontal resolution as stored."},
  {   1, ResultKind::Integer, "DomeVerRes(",         {},         expression<verticalResolution>, "The dome's vertical resolution as stored."},
  {   2, ResultKind::Float,   "DomeTextureHPerc(",   {},         expression<textureHeight>, "The share of the texture's height spread over the dome, as stored."},
  {   3, ResultKind::Float,   "DomeSpherePerc(",     {},         expression<spherePart>, "The part of a sphere the dome is, as stored."},
  {   4, ResultKind::Float,   "XRotation(",          {},         expression<queried<kRotation, EngineCommand::GetRotation, 0>>, "The sky's X angle, asked of its engine when that is live; otherwise the stored one."},
  {   5, ResultKind::Float,   "YRotation(",          {},         expression<queried<kRotation, EngineCommand::GetRotation, 1>>, "The sky's Y angle, asked of its engine when that is live; otherwise the stored one."},
  {   6, ResultKind::Float,   "ZRotation(",          {},         expression<queried<kRotation, EngineCommand::GetRotation, 2>>, "The sky's Z angle, asked of its engine when that is live; otherwise the stored one."},
  {   7, ResultKind::Float,   "XScale(",             {},         expression<queried<kScale, EngineCommand::GetScale, 0>>, "The sky's X scale, asked of its engine when that is live; otherwise the stored one."},
  {   8, ResultKind::Float,   "YScale(",             {},         expression<queried<kScale, EngineCommand::GetScale, 1>>, "The sky's Y scale, asked of its engine when that is live; otherwise the stored one."},
  {   9, ResultKind::Float,   "ZScale(",             {},         expression<queried<kScale, EngineCommand::GetScale, 2>>, "The sky's Z scale, asked of its engine when that is live; otherwise the stored one."},
};
// clang-format on

static_assert(numberedInOrder(kConditions) && numberedInOrder(kActions) && numberedInOrder(kExpressions));
// The arrays are declared without a size, so std::size counts the rows really written. This
// catches a row lost from the end of a table, which would leave the remaining numbers in order.
static_assert(std::size(kConditions) == kConditionCount);
// The sum is 5 rows before the faces, 18 for the six faces, 3 for the sky type, 3 for the dome's
// images and 12 for the settings after them: 41.
static_assert(std::size(kActions) == kActionCount);
static_assert(std::size(kExpressions) == kExpressionCount);

// Compares the characters and the length. Using == on two const char pointers would compare
// addresses instead, which says nothing about the text.
constexpr bool textIs(const char* text, std::string_view expected) { return std::string_view(text) == expected; }
static_assert(textIs(kConditions[0].text, "%o : Added to Ombrix Engine (%0)"));
// Row 2 is the last condition, so with row 0 above both ends of the table are pinned.
static_assert(textIs(kConditions[2].text, "%o : Is a skybox"));
static_assert(textIs(kActions[0].text, "Add to Ombrix Engine (%0)"));
// Row 5 is the first one that comes from the .def, so this shows that the includes start at the
// right place and that the face word ends up inside the text.
static_assert(textIs(kActions[5].text, "Load Top Image from %0"));
// Row 22 is the third row of the sixth face: 5 + 3 * 5 + 2. It pins the end of the face block,
// just before the sky type rows.
static_assert(textIs(kActions[22].text, "Load Back Image from Surface object %0 (image: %1)"));
// Row 27 is the middle one of the dome's three, 26 + 1, and shows that the seventh include landed
// after the sky type rows.
static_assert(textIs(kActions[27].text, "(Deprecated) Load Skydome Image from Overlay %0"));
// Row 40 is the last action, so an insertion or a loss anywhere above it would move this text to
// another index.
static_assert(textIs(kActions[40].text, "Set Scale to %0, %1, %2"));
static_assert(textIs(kExpressions[0].text, "DomeHorRes("));
// Row 9 is the last expression; together with row 0 it pins both ends of the table.
static_assert(textIs(kExpressions[9].text, "ZScale("));

// Each face's rows carry the face's own word, and the seven Overlay rows share the one
// routine that does nothing.
constexpr bool faceRowsMatch() {
  // Walks the faces of kFaces, the dome included, and looks up each one's three rows by the action
  // numbers stored in the face. This ties two separately written lists together: the words and
  // numbers in kFaces, and the rows that the includes above produce.
  for (const Face& face : kFaces) {
    const std::string_view word = face.word;
    const std::string_view file = kActions[face.fileAction].text;
    const std::string_view overlay = kActions[face.overlayAction].text;
    const std::string_view surface = kActions[face.surfaceAction].text;
    // "Load " takes the first 5 characters, so the face word starts at index 5: in "Load Top Image
    // from %0" the characters 5 to 7 are "Top". The length comes from the word itself, as the
    // words differ in length.
    if (file.substr(0, 5) != "Load " || file.substr(5, word.size()) != word) return false;
    // The Overlay text starts with "(Deprecated) ", 13 characters, and "Load ", 5 more, so its
    // word starts at 18. A change to either prefix has to change this number too. A text shorter
    // than the offset makes substr throw, which in a constant expression is a compile error.
    if (overlay.substr(18, word.size()) != word || surface.substr(5, word.size()) != word) return false;
    // Compares the routine pointer itself, so an Overlay row that was given a working routine
    // would stop the build even with the right text.
    if (kActions[face.overlayAction].routine != doNothing) return false;
  }
  return true;
}
// Runs the check during compilation. It has to stand below both the function's body and kActions,
// since a constant expression can use only what is already defined.
static_assert(faceRowsMatch());

}  // namespace

// Defined outside the unnamed namespace, because the header declares it extern and other files
// link to it. The tables are constexpr and so hold their values before any constructor runs at
// start-up, which lets this one read them whatever the order of initialisation between files.
AceRegistry registry(kConditions, kActions, kExpressions);

}  // namespace ombrix::sky
