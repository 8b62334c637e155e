// What every editor setting of the plug-ins means to an author, its unit and the values
// that work, one table per type (object_types.cpp hangs each on its type). The authors'
// reference, `ombrix-player --list TYPE` and the scene's warnings all read these rows;
// a setting's label stays the editor's, and its unit lives here only.
//
// Where a plug-in passes a value on unconverted, what becomes of it is the engine's: the
// rows say what the reference engine (engine/) does with it, and say that it is its.
#pragma once

#include "tools/player/object_type.h"
#include "tools/player/setting_facts.h"

namespace ombrix::player::about {

// clang-format off
// The three rows of an X, Y, Z family; `what` is completed by the axis.
#define OMBRIX_ABOUT_XYZ(label, what, rest, unit, range)                                                   \
  SettingAbout{label " X", what "X" rest, unit, range}, SettingAbout{label " Y", what "Y" rest, unit, range}, \
      SettingAbout{label " Z", what "Z" rest, unit, range}

// The node rows of the camera, the primitive and the water; `visible` is the row's label.
#define OMBRIX_NODE_ABOUT(visible, visibleMeaning)                                                                \
  OMBRIX_ABOUT_XYZ("Position", "The node's place on the ",                                                        \
                   " axis, relative to its parent node (to the world for none).", &units::kWorldUnits, nullptr),  \
      OMBRIX_ABOUT_XYZ("Rotation", "The node's angle about the ",                                                 \
                       " axis. The plug-in hands it to the engine unconverted; the reference engine reads "       \
                       "degrees and turns about X, then Y, then Z.",                                              \
                       &units::kDegrees, "any number; 360 is a whole turn"),                                      \
      OMBRIX_ABOUT_XYZ("Scale", "How many times its own size the node is drawn along ", ".", &units::kFactor,     \
                       "0 leaves it no size to draw"),                                                            \
      SettingAbout{visible, visibleMeaning},                                                                      \
      SettingAbout{"Automatic Culling",                                                                           \
                   "How the engine may leave the node out of a picture it does not reach: by its box, its box "   \
                   "against the view, or its sphere against the view. The reference engine does so camera by "   \
                   "camera, and counts no triangles of what it leaves out."},                                     \
      SettingAbout{"Draw Debug Data",                                                                             \
                   "Whether the engine also draws the node's bounding box and axes, and its collision ellipsoid " \
                   "when it has a radius."},                                                                      \
      SettingAbout{"Use Collisions",                                                                              \
                   "Whether the engine checks the node's collision ellipsoid against the other nodes at every "   \
                   "frame and when its radius or offset changes, so that the node raises its collision conditions."}, \
      OMBRIX_ABOUT_XYZ("Radius", "Half the size of the node's collision ellipsoid along ", ".",                   \
                       &units::kWorldUnits, "more than 0 on every axis: the reference engine finds no collision " \
                       "otherwise"),                                                                              \
      OMBRIX_ABOUT_XYZ("Translation", "How far the centre of the collision ellipsoid lies from the node's place " \
                       "along ", ".", &units::kWorldUnits, nullptr)

// The sizes of a grid of tiles, the primitive's plane and the water alike.
#define OMBRIX_GRID_ABOUT(what)                                                                                        \
  SettingAbout{"Tile Size X", "The width of one tile of the " what " along X.", &units::kWorldUnits,                   \
               "more than 0: the reference engine draws nothing for 0 or less"},                                       \
      SettingAbout{"Tile Size Y", "The depth of one tile of the " what ", which lies flat: along the world's Z.",      \
                   &units::kWorldUnits, "more than 0: the reference engine draws nothing for 0 or less"},              \
      SettingAbout{"Tile Count X", "How many tiles the " what " has along X.", &units::kTiles,                         \
                   "the reference engine takes 1 to 1024"},                                                            \
      SettingAbout{"Tile Count Y", "How many tiles the " what " has along its depth (the world's Z).", &units::kTiles, \
                   "the reference engine takes 1 to 1024"},                                                            \
      SettingAbout{"Texture Repeat Count X", "How many times the texture repeats across the whole " what " along X.",  \
                   &units::kTimes, nullptr},                                                                           \
      SettingAbout{"Texture Repeat Count Y",                                                                   \
                   "How many times the texture repeats across the whole " what " along its depth.", &units::kTimes, \
                   nullptr}

// clang-format on

inline constexpr const char* kNodeVisible =
    "Whether the engine draws the node; a hidden parent node hides its children too.";

// Rows stand in for several shapes at once, because the tube has no storage of its own: its sides,
// height, outer diameter and wall thickness sit in Cylinder Tesselation, Cylinder Height, Cone
// Diameter and Cylinder Diameter. A change to what one of those cylinder or cone rows says must
// therefore still fit the tube row that shares its value. Worked sizes: an arrow with Total Height
// 10 and Cylinder Height 7 has a head 3 high, and a sphere with Polygon Count 16 has 8 rings. The
// plain "Radius" is the sphere's; the collision ellipsoid's rows carry an axis, "Radius X" to
// "Radius Z", so the labels stay distinct.
inline constexpr SettingAbout kPrimitive[] = {
    {"Primitive Type", "The shape the engine builds; the editor shows the settings of the chosen shape under it.",
     nullptr, "\"Set Primitive Type: %0\" clamps to 0 to 4, Cube to Tube: Cylinder and Cone come from the editor only"},
    {"Size", "The length of the cube's edges.", &units::kWorldUnits,
     "more than 0: the reference engine draws nothing for 0 or less"},
    {"Radius", "The radius of the sphere.", &units::kWorldUnits,
     "more than 0: the reference engine draws nothing for 0 or less"},
    {"Polygon Count", "How many segments the sphere has around its equator; it has half as many rings.",
     &units::kSegments, "the reference engine takes 4 to 256"},
    {"Cylinder Tesselation", "How many sides the cylinder and the arrow's shaft have.", &units::kSegments,
     "the reference engine takes 3 to 1024"},
    {"Cone Tesselation", "How many sides the cone and the arrow's head have.", &units::kSegments,
     "the reference engine takes 3 to 1024"},
    {"Cylinder Height", "The height of the cylinder, or of the arrow's shaft; the shape rises from its place along +Y.",
     &units::kWorldUnits, "more than 0"},
    {"Total Height", "The height of the cone, or of the whole arrow: its head is Total Height less Cylinder Height.",
     &units::kWorldUnits, "more than 0; for an arrow, more than Cylinder Height"},
    {"Cylinder Diameter", "The diameter of the cylinder, or of the arrow's shaft.", &units::kWorldUnits, "more than 0"},
    {"Cone Diameter", "The diameter of the cone's base, or of the arrow's head.", &units::kWorldUnits, "more than 0"},
    OMBRIX_GRID_ABOUT("plane"),
    {"Hill Count X", "How many hills rise across the plane along X; a fraction shows part of a hill.", &units::kHills,
     "0 leaves the plane flat"},
    {"Hill Count Y", "How many hills rise across the plane along its depth.", &units::kHills,
     "0 leaves the plane flat"},
    {"Hill Height", "How high the hills rise above the plane.", &units::kWorldUnits, "0 leaves the plane flat"},
    {"Tube Tesselation", "How many sides the tube has (kept in Cylinder Tesselation).", &units::kSegments,
     "the reference engine takes 3 to 1024"},
    {"Tube Height", "The height of the tube (kept in Cylinder Height).", &units::kWorldUnits, "more than 0"},
    {"Tube Diameter", "The outer diameter of the tube (kept in Cone Diameter).", &units::kWorldUnits, "more than 0"},
    {"Tube Thickness", "How thick the tube's wall is (kept in Cylinder Diameter).", &units::kWorldUnits,
     "0 to half the diameter; the reference engine closes the tube for more"},
    {"Auto Add to Engine",
     "Whether the primitive joins, at its first frame, every engine of the frame; it keeps the last one found."},
    {"Transpose 2D",
     "Which of the node's 3D axes follow the object's 2D place in the frame, at creation and every frame: one "
     "pixel is one world unit, and the last mode turns 2D Y into minus Z.",
     &units::kTransposed, nullptr},
    OMBRIX_NODE_ABOUT("Visible", kNodeVisible),
};

// The water is a flat grid like the primitive's plane, so its size is tile size times tile count:
// 64 tiles of 10 units make 640. The wave rows work together: Wave Height 2 puts crests 2 above
// the rest level and troughs 2 below, 4 in all, while Wave Length 20 with Wave Spacing 4 moves a
// crest 20 units in 4 seconds, 5 units a second. Their zero cases differ in the reference engine,
// which is why each row states its own: no height or no length gives flat water, but no spacing
// leaves the waves in shape and standing still.
inline constexpr SettingAbout kWater[] = {
    OMBRIX_GRID_ABOUT("water"),
    {"Wave Height", "How high the crests rise above the water's rest level, and the troughs sink below it.",
     &units::kWorldUnits, "0 leaves the water flat"},
    {"Wave Spacing",
     "The time between two waves passing a point; the plug-in hands it to the engine as it is, and the reference "
     "engine reads seconds.",
     &units::kSeconds, "more than 0: the reference engine's waves stand still for 0 or less"},
    {"Wave Length", "The distance between two crests.", &units::kWorldUnits,
     "more than 0: the reference engine's water is flat for 0 or less"},
    {"Auto Add to Engine",
     "Whether the water joins, at its first frame, every engine of the frame; it keeps the last one found."},
    OMBRIX_NODE_ABOUT("Visible", kNodeVisible),
};

// Two angle units meet in this table: Field of View is stored in radians, while the shared
// Rotation rows are read as degrees. A 60 written for the field of view in the belief that it
// means degrees is above pi, so the reference engine draws it at pi / 2.5, which is 72 degrees.
// The clipping planes also fall back instead of failing: near 10 with far 5 draws from 10 to 1010.
// Unlike the primitive and the water, the camera joins one engine, the first of the frame. The
// visibility label is passed to the node macro because the editor words it "Visible/Render" here.
inline constexpr SettingAbout kCamera[] = {
    OMBRIX_ABOUT_XYZ("Target", "The point the camera looks at, its ", " in the world.", &units::kWorldUnits, nullptr),
    OMBRIX_ABOUT_XYZ("Up Vector Position", "The direction that is up in the camera's picture, its ", ".",
                     &units::kDirection,
                     "not 0, 0, 0 and not along the view: the reference engine takes +Y (or +Z) then"),
    {"Field of View",
     "How wide the camera sees, in radians (72 degrees are 1.2566371), top to bottom in the reference engine. The "
     "actions take degrees (\"Set Field of View to %0\") and \"FOV(\" gives degrees.",
     &units::kRadians, "more than 0 and less than pi (180 degrees): the reference engine draws others at pi / 2.5"},
    {"Aspect Ratio", "The picture's width divided by its height: 4 / 3 is 1.3333334.", &units::kAspect,
     "more than 0: the reference engine takes the camera rectangle's for 0 or less"},
    {"Near Clipping Plane", "How far before the camera the engine begins to draw.", &units::kWorldUnits,
     "more than 0 and less than the far plane: the reference engine takes 1 for 0 or less"},
    {"Far Clipping Plane", "How far before the camera the engine stops drawing.", &units::kWorldUnits,
     "more than the near plane: the reference engine takes the near plane plus 1000 otherwise"},
    {"Bind Target And Rotation",
     "Whether the target turns with the rotation: with it on, a camera whose rotation was set last looks along it, "
     "as far away as its target."},
    {"Auto Add to Engine",
     "Whether the camera joins, at its first frame, the first engine of the frame and the end of its camera stack."},
    OMBRIX_NODE_ABOUT("Visible/Render",
                      "Whether the camera draws: the reference engine draws nothing of a camera that is not truly "
                      "visible (off, or under a hidden parent), neither the whole picture nor its inset; it keeps "
                      "its place in the camera stack and still picks."),
};

// Range text shared by the sky's two fraction settings, kept in one place so that both rows tell
// the same rule, and defined before the table that uses it. Inside this namespace the bare name is
// this string, whereas units::kFraction is the unit the same rows point at, so the qualifier
// matters in a row that uses both. The clamp means a percentage has to be divided by 100 first: 90
// percent is written 0.9, while 50 written as it stands ends up as 1, the same as 90 or 100 would,
// and a negative value ends up as 0.
inline constexpr const char* kFraction = "0 to 1: creation and the actions clamp into it, so 90 becomes 1";

// Type decides which rows count: the box uses the six plane images, Top to Back, and the dome uses
// Texture down to Radius. The sky takes no node rows, so it has its own Visible and no position,
// rotation or scale. Limits come from two places and the text keeps them apart: the plug-in's
// action turns a vertex count of -5 into 0, while 3 to 256 around and 1 to 256 down are the
// reference engine's. With two engines in the frame the sky joins both, but later updates reach
// just the one found last. Sphere % 0.5 with Texture Height % 0.5 spreads the image's upper half
// over a half sphere.
inline constexpr SettingAbout kSky[] = {
    {"Auto Add to Engine",
     "Whether the sky joins, at its first frame, every engine of the frame; the last one found gets its later updates."},
    {"Type", "Whether the engine draws the sky as a box of six images or as a dome of one."},
    {"Visible", "Whether the engine draws the sky."},
    {"Top", "The image on the top plane of the sky box, from the application's image bank."},
    {"Bottom", "The image on the bottom plane of the sky box."},
    {"Left", "The image on the left plane of the sky box."},
    {"Right", "The image on the right plane of the sky box."},
    {"Front", "The image on the front plane of the sky box."},
    {"Back", "The image on the back plane of the sky box."},
    {"Texture", "The image of the sky dome."},
    {"Horizontal Res", "How many vertices the dome has around.", &units::kVertices,
     "0 or more: the action stores a negative value as 0; the reference engine takes 3 to 256"},
    {"Vertical Res", "How many vertices the dome has from its top down to its rim.", &units::kVertices,
     "0 or more: the action stores a negative value as 0; the reference engine takes 1 to 256"},
    {"Texture Height %",
     "How much of the image's height is spread over the dome, from its top down to its rim: a fraction, not a "
     "percentage.",
     &units::kFraction, kFraction},
    {"Sphere %", "How much of a sphere the dome covers from its top down: 1 is a whole sphere, 0.5 a half.",
     &units::kFraction, kFraction},
    {"Radius", "The radius of the dome; only the editor sets it.", &units::kWorldUnits,
     "more than 0: the reference engine draws no dome for 0 or less"},
};

// The rows of one texture slot share their labels but the image's.
inline constexpr SettingAbout kMaterials[] = {
    {"Name", "The material's name, which the scene writes after 'material'.", nullptr, "at most 127 bytes"},
    {"Type", "How the engine combines the material's textures and blends it with what lies behind."},
    {"Type Data One", "A parameter of the material type; the reference engine does not read it."},
    {"Type Data Two", "A second parameter of the material type; the reference engine does not read it."},
    {"Render Target",
     "Whether the texture slot is a render target: the engine supplies its texture, the cache keeps its size only."},
    {"Texture Size", "The render target's width and height; the cache stores the exponent n of 2^n, from 1.",
     &units::kPixels, "\"... Render Target Texture Size: 2^%1\" clamps the exponent to 1 to 11"},
    {"1st Texture", "The image of the first texture slot, from the application's image bank."},
    {"2nd Texture", "The image of the second texture slot."},
    {"3rd Texture", "The image of the third texture slot."},
    {"4th Texture", "The image of the fourth texture slot."},
    {"Anistropic Filter", "How many samples the engine takes along a slanted view of the texture (0: none).",
     &units::kLevel, "the action stores any number, cut to 16 bits; the reference engine takes 1 to 16"},
    {"Linear Filter", "How the engine blends the texture's pixels, and its mipmaps."},
    {"Texture Wrap", "What the texture does past its edges."},
    {"Mipmap Level of Detail Bias",
     "Shifts which mipmap the engine picks: below 0 sharper, above 0 blurrier. The reference engine counts eighths "
     "of a level.",
     &units::kEighths, "the action stores any number, cut to 16 bits"},
    {"Ambient Colour", "The colour the material takes of the scene's ambient light.", &units::kColour, nullptr},
    {"Diffuse Colour", "The material's colour where light falls on it; unlit, the material shows this colour.",
     &units::kColour, nullptr},
    {"Specular Colour", "The colour of the material's highlights.", &units::kColour, nullptr},
    {"Emissive Colour", "The colour the material gives off itself, lit or not.", &units::kColour, nullptr},
    {"Shininess Percentage",
     "No percentage: the exponent of the material's highlights. The reference engine draws none for 0, and the "
     "larger it is, the smaller and sharper they are.",
     &units::kExponent, "0 or more; the action stores any number, and the reference engine draws none for less"},
    {"Thickness", "How wide lines and points are drawn, for a wireframe or a point cloud.", &units::kPixels,
     "the reference engine takes 1 to 64"},
    {"Anti Aliasing", "How the engine smooths the material's edges, lines and points."},
    {"Vertex Colour Material", "Which of the material's colours the mesh's vertex colours replace."},
    {"Colour Mask Red", "Whether drawing the material writes the red channel."},
    {"Colour Mask Green", "Whether drawing the material writes the green channel."},
    {"Colour Mask Blue", "Whether drawing the material writes the blue channel."},
    {"Colour Mask Alpha", "Whether drawing the material writes the alpha channel."},
    {"Frontface Culling", "Whether the engine leaves out the triangles that face the camera."},
    {"Backface Culling", "Whether the engine leaves out the triangles that face away from the camera."},
    {"Fog", "Whether the scene's fog covers the material."},
    {"Gouraud Shading", "Whether the light is blended smoothly over each triangle; off, each triangle is lit flat."},
    {"Lighting", "Whether the scene's light lights the material; off, it shows its diffuse colour."},
    {"Normalize Normals", "Whether the engine brings normals back to length 1, which keeps a scaled node lit right."},
    {"Point Cloud", "Whether the mesh is drawn as points at its vertices."},
    {"Wireframe", "Whether the mesh is drawn as lines along its edges."},
    {"Z Write", "Whether drawing the material writes the depth buffer."},
    {"Z Buffer", "Which depth comparison decides whether a pixel of the material is drawn."},
    {"Use A Shader", "Whether the engine draws the material with its vertex and pixel shaders."},
    {"Vertex Shader File", "The file of the vertex shader's source.", nullptr, "a path of at most 259 bytes"},
    {"Vertex Shader Entry Point", "The function the vertex shader starts at.", nullptr, "at most 127 bytes"},
    {"Vertex Shader Compile Target", "The shader model the vertex shader is compiled for."},
    {"Pixel Shader File", "The file of the pixel shader's source.", nullptr, "a path of at most 259 bytes"},
    {"Pixel Shader Entry Point", "The function the pixel shader starts at.", nullptr, "at most 127 bytes"},
    {"Pixel Shader Compile Target", "The shader model the pixel shader is compiled for."},
};

#undef OMBRIX_GRID_ABOUT
#undef OMBRIX_NODE_ABOUT
#undef OMBRIX_ABOUT_XYZ

}  // namespace ombrix::player::about
