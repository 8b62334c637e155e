// The material cache's conditions, actions and expressions, one row per number. Games
// store the numbers, so no row ever moves. The four texture-slot families are written
// once in slot_rows.def and expanded here per slot; families that differ only by a
// word, a field or a value are written once as the macros below.
#include <iterator>
#include <string_view>

#include "framework/ace.h"
#include "materials/routines.h"
#include "materials/tables.h"

namespace ombrix::materials {
namespace {

// Shared by the condition and action rows that take a material index, so they show the same
// prompt. It stands first in those parameter lists because the routines read their parameters in
// order: loadShaderStrings takes an integer and then two texts, which matches {kIndex, Text, Text}
// in action 199. Swapping entries in a row without changing the routine would still compile, but
// the routine would read the wrong kind of value.
constexpr ParamSpec kIndex = Int("Enter Material's Index");
// Expressions describe their parameters with ExpInt where conditions and actions use Int, so the
// same prompt needs a second constant. The expression routines read it with one in.integer() call.
// Rows with an empty parameter list, such as expressions 1, 42 and 43, have routines that read
// nothing.
constexpr ParamSpec kExpIndex = ExpInt("Enter Material's Index");
// First parameter of the fourteen shader constant rows, where it takes the place of the material
// index: the sendConstant routines read the name before any value. The name goes to the engine as
// a pointer in the command block, next to the pointer to the floats.
constexpr ParamSpec kName = Text("Enter Variable's Name");

// Passed to OMBRIX_CONSTANTS as its code argument, which ends up as a template argument such as
// constantFloats<code, 1>; this is why it has to be a compile-time constant. The command is
// thereby fixed per row, and the routine does not choose between vertex and pixel while the game
// runs.
constexpr EngineCommand kVertex = EngineCommand::SetVertexShaderConstant;
// The macro takes the word in the texts and the command as separate arguments, so the two must be
// kept in step by hand. A block called with "Pixel" and kVertex would compile and pass the text
// checks below, yet send its values under the vertex command.
constexpr EngineCommand kPixel = EngineCommand::SetPixelShaderConstant;

// A row writing a value fixed by the row (a mode of a list, a switch's On or Off).
// clang-format off
#define OMBRIX_SET(no, text, F, value)                                                         \
  { (no), "Set Material %0's " text, {kIndex}, action<setTo<F, (value)>>,                       \
    "Stores " text " in the material at that index; a bad index changes nothing." }

// A switch: On, Off, then by number (any non-zero value is on).
#define OMBRIX_SWITCH_ON_OFF(no, word, F)                                                          \
  OMBRIX_SET((no), word ": On", F, 1),                                                             \
  OMBRIX_SET((no) + 1, word ": Off", F, 0),                                                        \
  { (no) + 2, "Set Material %0's " word ": %1", {kIndex, Int("Set " word " (0 = Off, 1 = On)")}, action<setSwitch<F>>, \
    "Turns " word " on for any value but 0 and off for 0 in the material at that index; a bad index changes nothing." }
// The same switch listed Off first.
#define OMBRIX_SWITCH_OFF_ON(no, word, F)                                                          \
  OMBRIX_SET((no), word ": Off", F, 0),                                                            \
  OMBRIX_SET((no) + 1, word ": On", F, 1),                                                         \
  { (no) + 2, "Set Material %0's " word ": %1", {kIndex, Int("Set " word " (0 = Off, 1 = On)")}, action<setSwitch<F>>, \
    "Turns " word " on for any value but 0 and off for 0 in the material at that index; a bad index changes nothing." }

// Expands to one row, without a trailing comma, so the caller supplies it. The word must be a
// string literal, because it is joined to its neighbours at compile time: "Ambient" gives "Set
// Material %0's Ambient Colour to %1". The field is a separate argument that the text checks below
// can't see, so a wrong F would store the colour in another field unnoticed. Expressions 27 to 30
// read the same four fields back as integers.
#define OMBRIX_COLOUR(no, word, F)                                                             \
  { (no), "Set Material %0's " word " Colour to %1", {kIndex, Colour("Enter " word " Colour")}, action<setColour<F>>, \
    "Stores the material's " word " colour as the host encodes it; a bad index changes nothing." }

// The seven constant forms, vertex (command 40) or pixel (command 41).
#define OMBRIX_CONSTANTS(no, kind, code)                                                                                  \
  { (no),     "Set " kind " Shader Constant (One Float) (%0: %1)",                 {kName, Float("Enter Float")},         \
              action<constantFloats<code, 1>>, "Sends the " kind " shader constant of that name with one float to the engine whose drawing last asked for constants; while no such engine is live nothing is sent." },                                                                          \
  { (no) + 1, "Set " kind " Shader Constant (Two Floats) (%0: %1, %2)",            {kName, Float("Enter 1st Float"),      \
              Float("Enter 2nd Float")},                                                                                  \
              action<constantFloats<code, 2>>, "Sends the " kind " shader constant of that name with two floats to the engine whose drawing last asked for constants; while no such engine is live nothing is sent." },                                                                          \
  { (no) + 2, "Set " kind " Shader Constant (Three Floats) (%0: %1, %2, %3)",      {kName, Float("Enter 1st Float"),      \
              Float("Enter 2nd Float"), Float("Enter 3rd Float")},                                                        \
              action<constantFloats<code, 3>>, "Sends the " kind " shader constant of that name with three floats to the engine whose drawing last asked for constants; while no such engine is live nothing is sent." },                                                                          \
  { (no) + 3, "Set " kind " Shader Constant (Four Floats) (%0: %1, %2, %3, %4)",   {kName, Float("Enter 1st Float"),      \
              Float("Enter 2nd Float"), Float("Enter 3rd Float"), Float("Enter 4th Float")},                              \
              action<constantFloats<code, 4>>, "Sends the " kind " shader constant of that name with four floats to the engine whose drawing last asked for constants; while no such engine is live nothing is sent." },                                                                          \
  { (no) + 4, "Set " kind " Shader Constant using a String (Matrix) (%0: %1)",                                            \
              {kName, Text("Enter 16 comma-separated floats (eg. 10.01,7.33,8 ... etc)")},                                \
              action<constantMatrixText<code>>,                                                           \
              "Sends the sixteen numbers of the text as a " kind " shader matrix constant to the engine that last asked; fewer than sixteen send nothing, more are ignored." },                                                                         \
  { (no) + 5, "Set " kind " Shader Constant using a Memory Address (Matrix) (%0: %1)",                                    \
              {kName, Int("Enter Memory Address of Matrix")},                                                             \
              action<constantMatrixAddress<code>>,                                                        \
              "Sends the sixteen floats at that address, uncopied, as a " kind " shader matrix constant to the engine that last asked; while no such engine is live nothing is sent." },                                                                      \
  { (no) + 6, "Set " kind " Shader Constant (Custom) (%0: %1)",                                                           \
              {kName, Text("Enter Floats (eg. 10.01,7.33,8,11.12)")},                                                     \
              action<constantCustom<code>>,                                                               \
              "Sends as many floats as the text holds, none included, as a " kind " shader constant to the engine that last asked; while no such engine is live nothing is sent." }
// clang-format on

// clang-format off
constexpr ConditionRow kConditions[] = {
  //  no  flags                      text                                                      parameters  routine
  {   0, ConditionFlags::Triggered, "%o : On Set Shader Constants for Material %0",            {kIndex},   condition<onSetShaderConstants>, "Raised while the engine draws with a material of the cache and asks for its shader constants; true only during that event and only for that material index."},
#define OMBRIX_SLOT_CONDITIONS
#include "materials/each_slot.def"
#undef OMBRIX_SLOT_CONDITIONS
  {   5, ConditionFlags::Evaluated, "%o : Render Red Mask for Material %0",                    {kIndex},   condition<isSet<field::RedMask>>, "True when the red channel is drawn for the material at that index; false for a bad index."},
  {   6, ConditionFlags::Evaluated, "%o : Render Green Mask for Material %0",                  {kIndex},   condition<isSet<field::GreenMask>>, "True when the green channel is drawn for the material at that index; false for a bad index."},
  {   7, ConditionFlags::Evaluated, "%o : Render Blue Mask for Material %0",                   {kIndex},   condition<isSet<field::BlueMask>>, "True when the blue channel is drawn for the material at that index; false for a bad index."},
  {   8, ConditionFlags::Evaluated, "%o : Render Alpha Mask for Material %0",                  {kIndex},   condition<isSet<field::AlphaMask>>, "True when the alpha channel is drawn for the material at that index; false for a bad index."},
  {   9, ConditionFlags::Evaluated, "%o : Is Frontface Culling Enabled for Material %0",       {kIndex},   condition<isSet<field::FrontfaceCulling>>, "True when front faces are culled for the material at that index; false for a bad index."},
  {  10, ConditionFlags::Evaluated, "%o : Is Backface Culling Enabled for Material %0",        {kIndex},   condition<isSet<field::BackfaceCulling>>, "True when back faces are culled for the material at that index; false for a bad index."},
  {  11, ConditionFlags::Evaluated, "%o : Is Fog Enabled for Material %0",                     {kIndex},   condition<isSet<field::Fog>>, "True when fog is on for the material at that index; false for a bad index."},
  {  12, ConditionFlags::Evaluated, "%o : Is Gouraud Shading Enabled for Material %0",         {kIndex},   condition<isSet<field::GouraudShading>>, "True when Gouraud shading is on for the material at that index; false for a bad index."},
  {  13, ConditionFlags::Evaluated, "%o : Is Lighting Enabled for Material %0",                {kIndex},   condition<isSet<field::Lighting>>, "True when lighting is on for the material at that index; false for a bad index."},
  {  14, ConditionFlags::Evaluated, "%o : Is Normalize Normals Enabled for Material %0",       {kIndex},   condition<isSet<field::NormalizeNormals>>, "True when normals are normalized for the material at that index; false for a bad index."},
  {  15, ConditionFlags::Evaluated, "%o : Is Draw as Point Cloud Enabled for Material %0",     {kIndex},   condition<isSet<field::PointCloud>>, "True when the material draws as a point cloud for the material at that index; false for a bad index."},
  {  16, ConditionFlags::Evaluated, "%o : Is Draw as Wireframe Enabled for Material %0",       {kIndex},   condition<isSet<field::Wireframe>>, "True when the material draws as a wireframe for the material at that index; false for a bad index."},
  {  17, ConditionFlags::Evaluated, "%o : Is Z Write Enabled for Material %0",                 {kIndex},   condition<isSet<field::ZWrite>>, "True when Z writes are on for the material at that index; false for a bad index."},
  {  18, ConditionFlags::Evaluated, "%o : Uses a Shader for Material %0",                      {kIndex},   condition<isSet<field::UsesShader>>, "True when the material uses a shader for the material at that index; false for a bad index."},
};

// A macro call may stand for several rows, so the next number must leave room: OMBRIX_SET and
// OMBRIX_COLOUR take one, a switch three, a constant block seven. Render Red Mask at 148 therefore
// fills 148 to 150 and Green starts at 151. Switches differ in whether On or Off comes first, and
// that order belongs to their numbers. Each clamp range matches the fixed rows before it, such as
// 0 to 10 for the eleven rows 129 to 139, so a further mode means widening the clamp and appending
// its row at the end of the table.
constexpr ActionRow kActions[] = {
  // ---- The material list
  //  no  text                                        parameters                                                                              routine
  {   0, "Add New Material (%0)",                    {Text("Enter New Material's Name")},                                                    action<addMaterial>, "Appends a material with the default settings and that name, cut to the name field's length, so that it always adds one."},
  {   1, "Copy Material from %0 to %1",              {Int("Enter From Material's Index"), Int("Enter To Material's Index")},                 action<copyMaterial>, "Copies every setting of the material at the first index onto the one at the second, shader texts included, keeping the second's index; a bad index on either side changes nothing."},
  {   2, "Remove Material %0",                       {kIndex},                                                                               action<removeMaterial>, "Removes the material at that index and moves the later ones down one index; a bad index changes nothing, and the engine is not told."},
  {   3, "Set Material %0's Name to %1",             {kIndex, Text("Enter Material's Name")},                                                action<setName>, "Renames the material at that index, a long name cut to the name field; a bad index changes nothing."},
  {   4, "Set Material %0's Type to %1",             {kIndex, Int("Enter Material's Type (see help file)")},                                 action<setTruncated<field::MaterialType>>, "Stores the material's type number, truncated to 16 bits; a bad index changes nothing."},
  {   5, "Set Material %0's Type Data One to %1",    {kIndex, Float("Enter Material's Type One Data (decimal accepted)")},                   action<setDecimal<field::TypeDataOne>>, "Stores the material's first type data as given; a bad index changes nothing."},
  {   6, "Set Material %0's Type Data Two to %1",    {kIndex, Float("Enter Material's Type Two Data (decimal accepted)")},                   action<setDecimal<field::TypeDataTwo>>, "Stores the material's second type data as given; a bad index changes nothing."},

  // ---- Texture slots: 7 + 29 * slot + row
#define OMBRIX_SLOT_ACTIONS
#include "materials/each_slot.def"
#undef OMBRIX_SLOT_ACTIONS

  // ---- Render state
  OMBRIX_COLOUR(123, "Ambient",  field::AmbientColour),
  OMBRIX_COLOUR(124, "Diffuse",  field::DiffuseColour),
  OMBRIX_COLOUR(125, "Specular", field::SpecularColour),
  OMBRIX_COLOUR(126, "Emissive", field::EmissiveColour),
  { 127, "Set Material %0's Shininess to %1",        {kIndex, Float("Enter Shininess (decimal accepted)")},                                  action<setDecimal<field::Shininess>>, "Stores the material's shininess as given; a bad index changes nothing."},
  { 128, "Set Material %0's Thickness to %1",        {kIndex, Float("Enter Thickness (decimal accepted)")},                                  action<setDecimal<field::Thickness>>, "Stores the material's thickness as given; a bad index changes nothing."},
  OMBRIX_SET(129, "Anti Aliasing: Off",                        field::AntiAliasing, stored(AntiAliasingMode::Off)),
  OMBRIX_SET(130, "Anti Aliasing: Simple",                     field::AntiAliasing, stored(AntiAliasingMode::Simple)),
  OMBRIX_SET(131, "Anti Aliasing: Quality",                    field::AntiAliasing, stored(AntiAliasingMode::Quality)),
  OMBRIX_SET(132, "Anti Aliasing: Line Smooth",                field::AntiAliasing, stored(AntiAliasingMode::LineSmooth)),
  OMBRIX_SET(133, "Anti Aliasing: Simple & Line Smooth",       field::AntiAliasing, stored(AntiAliasingMode::SimpleAndLineSmooth)),
  OMBRIX_SET(134, "Anti Aliasing: Quality & Line Smooth",      field::AntiAliasing, stored(AntiAliasingMode::QualityAndLineSmooth)),
  OMBRIX_SET(135, "Anti Aliasing: Point Smooth",               field::AntiAliasing, stored(AntiAliasingMode::PointSmooth)),
  OMBRIX_SET(136, "Anti Aliasing: Simple & Point Smooth",      field::AntiAliasing, stored(AntiAliasingMode::SimpleAndPointSmooth)),
  OMBRIX_SET(137, "Anti Aliasing: Quality & Point Smooth",     field::AntiAliasing, stored(AntiAliasingMode::QualityAndPointSmooth)),
  OMBRIX_SET(138, "Anti Aliasing: Full Basic",                 field::AntiAliasing, stored(AntiAliasingMode::FullBasic)),
  OMBRIX_SET(139, "Anti Aliasing: Alpha to Coverage",          field::AntiAliasing, stored(AntiAliasingMode::AlphaToCoverage)),
  { 140, "Set Material %0's Anti Aliasing: %1",      {kIndex, Int("Enter Anti Aliasing mode (see help file)")},                              action<setClamped<field::AntiAliasing, 0, 10>>, "Stores the anti aliasing mode by number, clamped to 0 to 10; a bad index changes nothing."},
  OMBRIX_SET(141, "Vertex Colour Material: None",              field::VertexColourMaterial, stored(VertexColourMode::None)),
  OMBRIX_SET(142, "Vertex Colour Material: Diffuse",           field::VertexColourMaterial, stored(VertexColourMode::Diffuse)),
  OMBRIX_SET(143, "Vertex Colour Material: Ambient",           field::VertexColourMaterial, stored(VertexColourMode::Ambient)),
  // The text's spelling is the one games show; the value is Diffuse & Ambient.
  OMBRIX_SET(144, "Vertex Colour Material: Defuse & Ambient",  field::VertexColourMaterial, stored(VertexColourMode::DiffuseAndAmbient)),
  OMBRIX_SET(145, "Vertex Colour Material: Emissive",          field::VertexColourMaterial, stored(VertexColourMode::Emissive)),
  OMBRIX_SET(146, "Vertex Colour Material: Specular",          field::VertexColourMaterial, stored(VertexColourMode::Specular)),
  { 147, "Set Material %0's Vertex Colour Material: %1", {kIndex, Int("Enter Vertex Colour Material mode (see help file)")},                  action<setClamped<field::VertexColourMaterial, 0, 5>>, "Stores the vertex colour material mode by number, clamped to 0 to 5; a bad index changes nothing."},
  OMBRIX_SWITCH_ON_OFF(148, "Render Red Mask",    field::RedMask),
  OMBRIX_SWITCH_ON_OFF(151, "Render Green Mask",  field::GreenMask),
  OMBRIX_SWITCH_ON_OFF(154, "Render Blue Mask",   field::BlueMask),
  OMBRIX_SWITCH_ON_OFF(157, "Render Alpha Mask",  field::AlphaMask),
  OMBRIX_SWITCH_OFF_ON(160, "Frontface Culling",  field::FrontfaceCulling),
  OMBRIX_SWITCH_ON_OFF(163, "Backface Culling",   field::BackfaceCulling),
  OMBRIX_SWITCH_OFF_ON(166, "Fog",                field::Fog),
  OMBRIX_SWITCH_ON_OFF(169, "Gouraud Shading",    field::GouraudShading),
  OMBRIX_SWITCH_ON_OFF(172, "Lighting",           field::Lighting),
  OMBRIX_SWITCH_OFF_ON(175, "Normalize Normals",  field::NormalizeNormals),
  OMBRIX_SWITCH_OFF_ON(178, "Point Cloud",        field::PointCloud),
  OMBRIX_SWITCH_OFF_ON(181, "Wireframe",          field::Wireframe),
  OMBRIX_SWITCH_ON_OFF(184, "Z Write",            field::ZWrite),
  OMBRIX_SET(187, "Z Buffer: Off",                             field::ZBuffer, stored(ZBufferMode::Off)),
  OMBRIX_SET(188, "Z Buffer: Less Equal",                      field::ZBuffer, stored(ZBufferMode::LessEqual)),
  OMBRIX_SET(189, "Z Buffer: Equal",                           field::ZBuffer, stored(ZBufferMode::Equal)),
  OMBRIX_SET(190, "Z Buffer: Less",                            field::ZBuffer, stored(ZBufferMode::Less)),
  OMBRIX_SET(191, "Z Buffer: Not Equal",                       field::ZBuffer, stored(ZBufferMode::NotEqual)),
  OMBRIX_SET(192, "Z Buffer: Greater Equal",                   field::ZBuffer, stored(ZBufferMode::GreaterEqual)),
  OMBRIX_SET(193, "Z Buffer: Greater",                         field::ZBuffer, stored(ZBufferMode::Greater)),
  OMBRIX_SET(194, "Z Buffer: Always",                          field::ZBuffer, stored(ZBufferMode::Always)),
  { 195, "Set Material %0's Z Buffer: %1",           {kIndex, Int("Enter Z Buffer mode (see help file)")},                                   action<setClamped<field::ZBuffer, 0, 7>>, "Stores the Z buffer mode by number, clamped to 0 to 7; a bad index changes nothing."},

  // ---- Shaders
  OMBRIX_SWITCH_OFF_ON(196, "Uses A Shader",      field::UsesShader),
  { 199, "Load Material %0's Shader from string (Vertex: %1, Pixel: %2)",
                                                     {kIndex, Text("Enter Vertex Shader string"), Text("Enter Pixel Shader string")},        action<loadShaderStrings>,
                                                     "Replaces the material's vertex and pixel shader texts with copies of these (an empty text leaves none); the file names stay, and a bad index changes nothing."},
  { 200, "Load Material %0's Vertex Shader from file: %1", {kIndex, File("Enter filename")},                                                 action<loadVertexShaderFile>, "Stores the vertex shader's file name and drops the loaded shader texts; a name too long for the field or a bad index changes nothing."},
  // Entry points are registered as file names; the host hands them over as text.
  { 201, "Set Material %0's Vertex Shader Entry Point to %1", {kIndex, File("Enter Entry Point")},                                           action<setVertexEntryPoint>, "Stores the vertex shader's entry point; a name longer than 127 characters keeps the one before, and a bad index changes nothing."},
  OMBRIX_SET(202, "Vertex Shader Compile Target: 1.1",         field::VertexShaderTarget, stored(VertexShaderTarget::V1_1)),
  OMBRIX_SET(203, "Vertex Shader Compile Target: 2.0",         field::VertexShaderTarget, stored(VertexShaderTarget::V2_0)),
  OMBRIX_SET(204, "Vertex Shader Compile Target: 2.0a",        field::VertexShaderTarget, stored(VertexShaderTarget::V2_0a)),
  OMBRIX_SET(205, "Vertex Shader Compile Target: 3.0",         field::VertexShaderTarget, stored(VertexShaderTarget::V3_0)),
  // The prompt's missing closing bracket is the one games show.
  { 206, "Set Material %0's Vertex Shader Compile Target: %1",
                                                     {kIndex, Int("Enter Vertex Shader Compile Target (0 = 1.1, 1 = 2.0, 2 = 2.0a, 3 = 3.0")},
                                                                                                                                             action<setClamped<field::VertexShaderTarget, 0, 3>>,
                                                     "Stores the vertex shader compile target by number, clamped to 0 to 3; a bad index changes nothing."},
  { 207, "Load Material %0's Pixel Shader from file: %1", {kIndex, File("Enter filename")},                                                  action<loadPixelShaderFile>, "Stores the pixel shader's file name and drops the loaded shader texts; a name too long for the field or a bad index changes nothing."},
  { 208, "Set Material %0's Pixel Shader Entry Point to %1", {kIndex, File("Enter Entry Point")},                                            action<setPixelEntryPoint>, "Stores the pixel shader's entry point; a name longer than 127 characters keeps the one before, and a bad index changes nothing."},
  OMBRIX_SET(209, "Pixel Shader Compile Target: 1.1",          field::PixelShaderTarget, stored(PixelShaderTarget::P1_1)),
  OMBRIX_SET(210, "Pixel Shader Compile Target: 1.2",          field::PixelShaderTarget, stored(PixelShaderTarget::P1_2)),
  OMBRIX_SET(211, "Pixel Shader Compile Target: 1.3",          field::PixelShaderTarget, stored(PixelShaderTarget::P1_3)),
  OMBRIX_SET(212, "Pixel Shader Compile Target: 1.4",          field::PixelShaderTarget, stored(PixelShaderTarget::P1_4)),
  OMBRIX_SET(213, "Pixel Shader Compile Target: 2.0",          field::PixelShaderTarget, stored(PixelShaderTarget::P2_0)),
  OMBRIX_SET(214, "Pixel Shader Compile Target: 2.0a",         field::PixelShaderTarget, stored(PixelShaderTarget::P2_0a)),
  OMBRIX_SET(215, "Pixel Shader Compile Target: 2.0b",         field::PixelShaderTarget, stored(PixelShaderTarget::P2_0b)),
  OMBRIX_SET(216, "Pixel Shader Compile Target: 3.0",          field::PixelShaderTarget, stored(PixelShaderTarget::P3_0)),
  { 217, "Set Material %0's Pixel Shader Compile Target: %1",
                                                     {kIndex, Int("Enter Pixel Shader Compile Target (0 = 1.1, 1 = 1.2, 2 = 1.3, 3 = 1.4, 4 = 2.0, 5 = 2.0a, 6 = 2.0b, 7 = 3.0")},
                                                                                                                                             action<setClamped<field::PixelShaderTarget, 0, 7>>,
                                                     "Stores the pixel shader compile target by number, clamped to 0 to 7; a bad index changes nothing."},
  // Constants go to the engine of the last callback; they take no material index.
  OMBRIX_CONSTANTS(218, "Vertex", kVertex),
  OMBRIX_CONSTANTS(225, "Pixel",  kPixel),

  // ---- Texture slots loaded from a Surface object: 232 + slot
#define OMBRIX_SLOT_SURFACE_ACTIONS
#include "materials/each_slot.def"
#undef OMBRIX_SLOT_SURFACE_ACTIONS
};

// The result kind has to agree with what the routine returns: Integer rows such as 42 use a
// routine returning int32_t, String rows such as 36 one returning TextResult. Where a bad index
// gives 0, a caller can't tell it from a stored 0; expression 0 gives -1 instead. Expressions 42
// and 43 read what shaderConstantsCallback last stored in the cache, so they keep answering after
// the event has ended. The texts written here stop at the opening bracket, which is part of the
// text compared below.
constexpr ExpressionRow kExpressions[] = {
  //  no  kind                 text                            parameters                         routine
  {   0, ResultKind::Integer, "GetMaterial(",                 {kExpIndex},                        expression<getMaterial>, "The handle of the material at that index, for the nodes' material actions; -1 for a bad index."},
  {   1, ResultKind::Integer, "MaterialCount(",               {},                                 expression<materialCount>, "The number of materials in the cache's list."},
  {   2, ResultKind::Integer, "MaterialsIndex(",              {ExpText("Enter Material's Name")}, expression<materialsIndex>, "The index of the first material of that name; -1 when none has it."},
  {   3, ResultKind::String,  "MaterialsName$(",              {kExpIndex},                        expression<materialsName>, "The material's name; the empty text for a bad index."},
  {   4, ResultKind::Integer, "MaterialsType(",               {kExpIndex},                        expression<readInteger<field::MaterialType>>, "The material's type number; 0 for a bad index."},
  {   5, ResultKind::Float,   "MaterialsTypeData(",           {kExpIndex},                        expression<readDecimal<field::TypeDataOne>>, "The material's first type data; 0 for a bad index."},
  {   6, ResultKind::Float,   "MaterialsTypeDataTwo(",        {kExpIndex},                        expression<readDecimal<field::TypeDataTwo>>, "The material's second type data; 0 for a bad index."},
  // Texture slots: 7 + 5 * slot + field
#define OMBRIX_SLOT_EXPRESSIONS
#include "materials/each_slot.def"
#undef OMBRIX_SLOT_EXPRESSIONS
  {  27, ResultKind::Integer, "AmbientColour(",               {kExpIndex},                        expression<readInteger<field::AmbientColour>>, "The material's ambient colour as the host encodes it; 0 for a bad index."},
  {  28, ResultKind::Integer, "DiffuseColour(",               {kExpIndex},                        expression<readInteger<field::DiffuseColour>>, "The material's diffuse colour as the host encodes it; 0 for a bad index."},
  {  29, ResultKind::Integer, "SpecularColour(",              {kExpIndex},                        expression<readInteger<field::SpecularColour>>, "The material's specular colour as the host encodes it; 0 for a bad index."},
  {  30, ResultKind::Integer, "EmissiveColour(",              {kExpIndex},                        expression<readInteger<field::EmissiveColour>>, "The material's emissive colour as the host encodes it; 0 for a bad index."},
  {  31, ResultKind::Float,   "Shininess(",                   {kExpIndex},                        expression<readDecimal<field::Shininess>>, "The material's shininess; 0 for a bad index."},
  {  32, ResultKind::Float,   "Thickness(",                   {kExpIndex},                        expression<readDecimal<field::Thickness>>, "The material's thickness; 0 for a bad index."},
  {  33, ResultKind::Integer, "AntiAlias(",                   {kExpIndex},                        expression<readInteger<field::AntiAliasing>>, "The material's anti aliasing mode; 0 for a bad index."},
  {  34, ResultKind::Integer, "VertexColourMaterial(",        {kExpIndex},                        expression<readInteger<field::VertexColourMaterial>>, "The material's vertex colour material mode; 0 for a bad index."},
  {  35, ResultKind::Integer, "ZBuffer(",                     {kExpIndex},                        expression<readInteger<field::ZBuffer>>, "The material's Z buffer mode; 0 for a bad index."},
  {  36, ResultKind::String,  "LoadedVertexShaderString$(",   {kExpIndex},                        expression<loadedVertexShader>, "The material's vertex shader text; the empty text for a bad index or none loaded."},
  {  37, ResultKind::String,  "LoadedPixelShaderString$(",    {kExpIndex},                        expression<loadedPixelShader>, "The material's pixel shader text; the empty text for a bad index or none loaded."},
  {  38, ResultKind::String,  "VertexShaderEntryPoint$(",     {kExpIndex},                        expression<vertexEntryPoint>, "The material's vertex shader entry point; the empty text for a bad index."},
  {  39, ResultKind::Integer, "VertexShaderCompTarget(",      {kExpIndex},                        expression<readInteger<field::VertexShaderTarget>>, "The material's vertex shader compile target; 0 for a bad index."},
  {  40, ResultKind::String,  "PixelShaderEntryPoint$(",      {kExpIndex},                        expression<pixelEntryPoint>, "The material's pixel shader entry point; the empty text for a bad index."},
  {  41, ResultKind::Integer, "PixelShaderCompTarget(",       {kExpIndex},                        expression<readInteger<field::PixelShaderTarget>>, "The material's pixel shader compile target; 0 for a bad index."},
  {  42, ResultKind::Integer, "OnShaderConstantMaterialI(",   {},                                 expression<callbackMaterialIndex>, "The index of the material whose shader constants the engine asked for last."},
  {  43, ResultKind::Integer, "OnShaderConstantNodeFV(",      {},                                 expression<callbackNodeFixedValue>, "The fixed value of the node the engine was drawing when it last asked for shader constants."},
  // Texture sizes: 44 + 2 * slot (width), 45 + 2 * slot (height)
#define OMBRIX_SLOT_SIZE_EXPRESSIONS
#include "materials/each_slot.def"
#undef OMBRIX_SLOT_SIZE_EXPRESSIONS
};
// clang-format on

#undef OMBRIX_SET
#undef OMBRIX_SWITCH_ON_OFF
#undef OMBRIX_SWITCH_OFF_ON
#undef OMBRIX_COLOUR
#undef OMBRIX_CONSTANTS

// The row numbers are literals or sums made inside macros, while textIs looks rows up by position,
// so the numbering needs a check of its own. Starting the Green Mask switch at 150 instead of 151,
// for example, would give the number 150 to two rows. The tables are constexpr, so such a slip
// stops the build before a game can meet it.
static_assert(numberedInOrder(kConditions) && numberedInOrder(kActions) && numberedInOrder(kExpressions));
// The order check can't notice rows lost from the end, since the remaining ones are still in
// order; the count does. Here it is 1 event, 4 slot rows and 14 state rows, 19 in total. Appending
// a condition means raising kConditionCount as well.
static_assert(std::size(kConditions) == kConditionCount);
// The sum is 7 rows for the list and type, 4 * 29 = 116 for the texture slots, 109 from 123 to
// 231, and 4 surface rows, which makes 236. A row added to the per-slot action section would add
// four rows here and push everything after the first slot to new numbers, so new slot actions need
// a block of their own at the end, as the surface rows have.
static_assert(std::size(kActions) == kActionCount);
// Made up of 7 leading rows, 4 * 5 = 20 slot values, 17 rows from 27 to 43 and 4 * 2 = 8 texture
// sizes, 52 in total. The sizes stand apart from the other slot values because five per slot is
// built into the numbers 7 to 26.
static_assert(std::size(kExpressions) == kExpressionCount);

// Takes the table by reference so that its length N is deduced and not lost to a pointer, and is a
// template so that one function serves the three row types; a row needs no more than a text
// member. Being consteval, it can't end up as a call made while the game runs. It looks at the
// text alone: parameters, flags, help and routine of a row are not covered.
template <class Row, size_t N>
consteval bool textIs(const Row (&rows)[N], size_t number, std::string_view text) {
  // The bound is tested first, so a number past the end gives false and a plain failed assertion,
  // where reading the row would be an out-of-bounds access. Wrapping the text in a string_view
  // compares characters; comparing the pointers of two literals would say nothing about their
  // contents. The match is exact, so letter case, punctuation and placeholders such as %0 count.
  return number < N && std::string_view(rows[number].text) == text;
}

// First and last text of each family: a row that moved fails here.
static_assert(textIs(kConditions, 0, "%o : On Set Shader Constants for Material %0"));
// The per-slot condition section gives one row per slot, numbered 1 + slot. This pins the first
// slot to 1, directly after the event condition.
static_assert(textIs(kConditions, 1, "%o : First Texture is a Render Target for Material %0"));
// The fourth slot has index 3, so its number is 1 + 3 = 4. Together with the check above, it fails
// if the slots are expanded in reverse.
static_assert(textIs(kConditions, 4, "%o : Fourth Texture is a Render Target for Material %0"));
// First row written out after the include. If the shared slot file produced one condition too many
// or too few, this text would sit at 6 or 4 and the build would stop here.
static_assert(textIs(kConditions, 5, "%o : Render Red Mask for Material %0"));
static_assert(textIs(kConditions, 17, "%o : Is Z Write Enabled for Material %0"));
// Last position of the table, 18 for a count of 19. A condition inserted anywhere before it moves
// this text to 19 and fails, even if the inserted row and its followers were renumbered neatly.
static_assert(textIs(kConditions, 18, "%o : Uses a Shader for Material %0"));

// clang-format off
static_assert(textIs(kActions, 0, "Add New Material (%0)"));
// Last row before the slot block, so the base 7 in the slot formula is the number of rows up to
// and including this one.
static_assert(textIs(kActions, 6, "Set Material %0's Type Data Two to %1"));
// Slot 0, row 0: 7 + 29 * 0 + 0 = 7. The row that turns the render target off comes first in a
// slot, unlike the switches that list On first.
static_assert(textIs(kActions, 7, "Set Material %0's First Texture as Render Target: Off"));
// Row 15 of the first slot, 7 + 15 = 22, checked in the middle of the block. Two rows swapped
// inside a slot would leave its first and last texts in place, so a check at the ends alone would
// miss it; this one catches a swap that involves row 15.
static_assert(textIs(kActions, 22, "Load Material %0's First Texture from %1 (using %2)"));
// Row 28, the last of a slot's 29, gives 7 + 28 = 35. The next number already belongs to the
// second slot.
static_assert(textIs(kActions, 35, "Set Material %0's First Texture's Mipmap Level of Detail Bias to %1"));
// One slot further is 29 numbers further: 7 + 29 * 1 + 0 = 36. This is where a slot section with
// the wrong number of rows first shows in the texts that follow it.
static_assert(textIs(kActions, 36, "Set Material %0's Second Texture as Render Target: Off"));
static_assert(textIs(kActions, 64, "Set Material %0's Second Texture's Mipmap Level of Detail Bias to %1"));
// The third slot has index 2, hence 7 + 29 * 2 = 65, and its last row is 65 + 28 = 93. Checking
// both ends of a slot shows that its word, here Third, was used at both ends of the right stretch
// of numbers.
static_assert(textIs(kActions, 65, "Set Material %0's Third Texture as Render Target: Off"));
static_assert(textIs(kActions, 93, "Set Material %0's Third Texture's Mipmap Level of Detail Bias to %1"));
// Index 3 gives 7 + 29 * 3 = 94 for the fourth slot's first row.
static_assert(textIs(kActions, 94, "Set Material %0's Fourth Texture as Render Target: Off"));
// Row 16 of a slot, 94 + 16 = 110. Although its text calls it deprecated, the row has to keep its
// place: dropping it would renumber the rest of its slot and everything behind it, and stored
// games would run other actions under their old numbers.
static_assert(textIs(kActions, 110, "(Deprecated) Load Material %0's Fourth Texture from Overlay object %1 (using %2)"));
// End of the slot block, 94 + 28 = 122, so the fixed rows resume at 7 + 4 * 29 = 123. The number
// passed to the first OMBRIX_COLOUR call depends on this sum.
static_assert(textIs(kActions, 122, "Set Material %0's Fourth Texture's Mipmap Level of Detail Bias to %1"));
static_assert(textIs(kActions, 123, "Set Material %0's Ambient Colour to %1"));
// Four colour rows at one number apiece, from 123 to 126. Shininess and Thickness then take 127
// and 128, which is why the anti aliasing list begins at 129.
static_assert(textIs(kActions, 126, "Set Material %0's Emissive Colour to %1"));
static_assert(textIs(kActions, 129, "Set Material %0's Anti Aliasing: Off"));
// The row that takes the mode by number follows its eleven fixed rows, 129 + 11 = 140. Its prompt
// sends users to the help file for the numbers, so a mode's value matters to games as much as the
// row's place does.
static_assert(textIs(kActions, 140, "Set Material %0's Anti Aliasing: %1"));
static_assert(textIs(kActions, 141, "Set Material %0's Vertex Colour Material: None"));
// Six fixed modes from 141 to 146 come before this row, in line with its clamp of 0 to 5.
static_assert(textIs(kActions, 147, "Set Material %0's Vertex Colour Material: %1"));
// Besides the place, this pins the order within the switch: On at 148, Off at 149, by number at
// 150. Changing the call to OMBRIX_SWITCH_OFF_ON would keep the numbering and the count intact but
// swap what games stored as 148 and 149, and this text is what would fail.
static_assert(textIs(kActions, 148, "Set Material %0's Render Red Mask: On"));
// Third row of the Alpha switch, 157 + 2 = 159, ending four masks of three rows. The assertion
// reads the by-number text, which is the same in both switch macros, so it pins the place and not
// the On and Off order.
static_assert(textIs(kActions, 159, "Set Material %0's Render Alpha Mask: %1"));
// This switch lists Off first, the opposite of the masks before it. Making the switches uniform
// would look harmless but would invert stored games' choices here.
static_assert(textIs(kActions, 160, "Set Material %0's Frontface Culling: Off"));
// Nine switches of three rows fill 160 to 186, and Z Write is the last of them: 184 + 2 = 186. The
// checks in between are left to the numbering, so the On and Off order of the inner switches, such
// as Fog at 166, rests on the macro chosen in the table.
static_assert(textIs(kActions, 186, "Set Material %0's Z Write: %1"));
static_assert(textIs(kActions, 187, "Set Material %0's Z Buffer: Off"));
// Eight comparison modes from 187 to 194 come first, then this row at 187 + 8 = 195, clamped to 0
// to 7.
static_assert(textIs(kActions, 195, "Set Material %0's Z Buffer: %1"));
// The switch takes 196 to 198, and the loading rows follow. Those rows affect one another: 200 and
// 207 share loadShaderFile, which on success releases the loaded vertex and pixel texts together.
// A game that loads both texts with 199 and then a pixel file with 207 has no vertex text left
// either, so the order of these actions matters.
static_assert(textIs(kActions, 196, "Set Material %0's Uses A Shader: Off"));
// Pixel targets have eight fixed rows, 209 to 216, then this one at 209 + 8 = 217. Its prompt
// lists 0 to 7, so an entered 9 is stored as 7, which is 3.0, and -1 as 0, which is 1.1.
static_assert(textIs(kActions, 217, "Set Material %0's Pixel Shader Compile Target: %1"));
// The constant block starts here with the one-float form; the forms with two, three and four
// floats follow at 219 to 221. The number of Float parameters in a row must equal the count in its
// constantFloats argument, because sendConstantFloats reads that many decimals, and its array has
// room for four.
static_assert(textIs(kActions, 218, "Set Vertex Shader Constant (One Float) (%0: %1)"));
// Seventh form of the block, 218 + 6 = 224. Its text is split at commas, and an empty piece counts
// as 0: "1,,2" sends the three floats 1, 0 and 2. A comma at the very end adds nothing, so "1,2,"
// sends two.
static_assert(textIs(kActions, 224, "Set Vertex Shader Constant (Custom) (%0: %1)"));
// The vertex block takes seven numbers, so the pixel block starts at 218 + 7 = 225, and a pixel
// row is its vertex counterpart plus 7. A new form added to the macro would lengthen both blocks
// and push the pixel rows and the surface rows off their numbers.
static_assert(textIs(kActions, 225, "Set Pixel Shader Constant (One Float) (%0: %1)"));
// Ends the pixel block at 225 + 6 = 231. The matrix forms before it, at 229 and 230, differ in
// what they accept: the text form needs sixteen values or it sends nothing, while the address form
// passes the game's pointer on, so that memory must hold sixteen floats when the action runs.
static_assert(textIs(kActions, 231, "Set Pixel Shader Constant (Custom) (%0: %1)"));
// Surface loading is numbered 232 + slot, outside the 29 rows of a slot. It has one more parameter
// than the loading row at 22, the image, which is why the last placeholder is %3.
static_assert(textIs(kActions, 232, "Load Material %0's First Texture from Surface object %1 (image: %2), (using %3)"));
// Last action, 232 + 3 = 235, for a count of 236. Later additions go after this row, and this
// check then still holds while kActionCount has to grow.
static_assert(textIs(kActions, 235, "Load Material %0's Fourth Texture from Surface object %1 (image: %2), (using %3)"));
// clang-format on

static_assert(textIs(kExpressions, 0, "GetMaterial("));
// Seven leading expressions end here, which gives the base 7 of the slot formula. Unlike its
// neighbour at 5, its text carries the word Two, so the pair can't be exchanged without failing
// here.
static_assert(textIs(kExpressions, 6, "MaterialsTypeDataTwo("));
// Slot 0, value 0: 7 + 5 * 0 + 0 = 7. The second slot's values start five further on, at 12.
static_assert(textIs(kExpressions, 7, "FirstTRenderTargetTSizeExponent("));
// Fourth slot, fifth value: 7 + 5 * 3 + 4 = 26, the end of the block.
static_assert(textIs(kExpressions, 26, "FourthTMLOD("));
// Resumes at 7 + 4 * 5 = 27. A sixth value in the slot section would move this row to 31, since it
// would be added once for each of the four slots.
static_assert(textIs(kExpressions, 27, "AmbientColour("));
// Ends the nine numeric state values from 27 to 35; the row after it is the first shader text,
// with another result kind.
static_assert(textIs(kExpressions, 35, "ZBuffer("));
// The dollar sign before the bracket marks the text-returning expressions in the rows written out
// here, and it is part of the compared name. The routine behind this row gives TextResult::none()
// both for a bad index and for a material without a loaded text, so a game can't tell the two
// apart by this expression.
static_assert(textIs(kExpressions, 36, "LoadedVertexShaderString$("));
// Last expression before the texture sizes. It names the node of the most recent callback, which
// makes it meaningful inside the event of condition 0 and a leftover value outside it.
static_assert(textIs(kExpressions, 43, "OnShaderConstantNodeFV("));
// Sizes go in pairs per slot, width before height: 44 + 2 * 0 = 44 is the first width and 45 its
// height.
static_assert(textIs(kExpressions, 44, "FirstTWidth("));
// The fourth slot's height is 45 + 2 * 3 = 51, the last position for a count of 52. Its width is
// at 50, so a swapped pair would fail here and at 44.
static_assert(textIs(kExpressions, 51, "FourthTHeight("));

}  // namespace

// Stands outside the unnamed namespace so that other translation units can link to it, while the
// tables themselves stay private to this one. The tables are constexpr with static storage, so
// they are complete before this constructor runs and last until the program ends, whatever the
// order in which other globals are set up. The arrays are passed whole, so a row appended to one
// of them needs no change here.
AceRegistry registry(kConditions, kActions, kExpressions);

}  // namespace ombrix::materials
