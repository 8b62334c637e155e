// A scene as the player reads it from a scene file: objects with their EditData, and
// events made of calls to the objects' actions, conditions and expressions. Every
// piece keeps where it was written, so that the trace and the errors can point at it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/engine_link.h"
#include "tools/player/object_type.h"

namespace ombrix::player {

struct Loc {
  int line = 0;
  int column = 0;
};

enum class AceKind : uint8_t { Condition, Action, Expression };
const char* kindName(AceKind kind);

// A comparison as the event editor offers it.
enum class CompareOp : uint8_t { Equal, Different, Lower, LowerOrEqual, Greater, GreaterOrEqual, About };
const char* opText(CompareOp op);

struct Call;

// A parameter value: a literal, the frame number, an object, an object's fixed value,
// arithmetic on numbers, or an expression of an object (evaluated when fetched).
struct Expr {
  enum class Op : uint8_t { Number, Text, Frame, Fixed, Object, Negate, Add, Subtract, Multiply, Divide, Call };
  Op op = Op::Number;
  Loc at;
  double number = 0;
  std::string text;
  int object = -1;  // Fixed, Object
  std::unique_ptr<Expr> left, right;
  std::unique_ptr<Call> call;
};

enum class ValueType : uint8_t { Number, Text, Object };

// What a parameter of a row names, as its title and the row's display text tell: a file
// the routine reads, an index into a list, or an object the routine looks for.
enum class ParamRole : uint8_t {
  Value,
  ImageFile,         // "Enter filename" of a row that loads an image
  ShaderFile,        // "Enter filename" of a row that loads a shader
  MaterialIndex,     // "Enter Material's Index": a position in the cache's list
  SlotIndex,         // "Enter index of node's material": a material slot of the node
  MaterialHandle,    // "Get material from Material Cache Object": a handle, 0 or -1
  SurfaceObject,     // "Enter Fixed Value of Surface object"
  SurfaceImage,      // "Enter Surface object's Image": a position in its images
  EngineObject,      // "Select Ombrix Engine object"
  EngineFixedValue,  // "Enter Ombrix Engine Fixed Value"
  NodeFixedValue,    // "Enter Fixed Value of an Ombrix Node (0 for none)": the parent to hang under
};

// One parameter of a call, with the comparison of a comparison parameter.
struct Arg {
  Loc at;
  std::string source;
  // clang-format off
  int16_t type = 0;           // the row's parameter type code
  ParamRole role = ParamRole::Value;
  bool comparison = false;    // a comparison parameter: op applies, the host compares
  // clang-format on
  CompareOp op = CompareOp::Equal;
  std::unique_ptr<Expr> value;
};

// A resolved call of an object's numbered action, condition or expression.
struct Call {
  Loc at;
  std::string source;  // as written
  int object = -1;     // index into Scene::objects
  AceKind kind = AceKind::Action;
  int number = 0;
  std::vector<Arg> args;
};

struct Statement {
  enum class Kind : uint8_t { Call, Expect, Move, Destroy, Collisions, Callback, Window, Mouse };
  Kind kind = Kind::Call;
  Loc at;
  std::string source;
  // clang-format off
  Call call;                     // Call, Expect
  bool negate = false;           // Expect on a condition: `expect not ...`
  bool compares = false;         // Expect on an expression's value
  CompareOp op = CompareOp::Equal;
  std::unique_ptr<Expr> expected;
  int object = -1;               // Move, Destroy, Collisions, Callback
  bool relative = false;         // Move ... by
  std::unique_ptr<Expr> x, y;    // Move
  std::vector<int> others;       // Collisions: the nodes the engine reports
  int32_t width = 0, height = 0; // Window: the client size the window gets
  int32_t mouseX = 0, mouseY = 0; // Mouse: the window pixel picking casts its ray through
  // clang-format on
};

struct Event {
  enum class Trigger : uint8_t { Start, Frames, Raised, End };
  Trigger trigger = Trigger::Start;
  Loc at;
  std::string source;
  int first = 1, last = 1, every = 1;  // Frames: first..last, each `every` frames
  bool open = false;                   // Frames: no last frame (every frame, every N frames)
  Call condition;                      // Raised: the triggered condition, with its parameters
  std::vector<Statement> body;
};

// A setting as written, for the trace.
struct Setting {
  Loc at;
  const PropertyRow* row = nullptr;
  std::string value;
  std::string scope;  // the stored record it sets ("material 1"), empty for the object's own
  std::string label;  // as written ("1st Texture / Texture Wrap")
};

// An image the editor stores, read from a file when the play starts: into an image
// setting (its EditData field gets the new image's id), or as image N of a Surface
// object.
struct ImageFile {
  Loc at;
  std::string written;  // the name as the scene gives it
  std::string path;     // where the player reads it (relative names from the scene's folder)
  int32_t offset = -1;  // EditData offset of the 16-bit image field; -1: a Surface object's image
  std::string label;    // the setting's label ("Top", "material 0: 1st Texture"), or "image N"
};

// An engine's scripted reply to one command: "answer GetRequiredMaterialCount = 3".
struct EngineAnswer {
  Loc at;
  EngineCommand code{};
  // clang-format off
  int count = 0;        // values given
  // clang-format on
  double values[3] = {};  // yes/no as 1/0
};

struct ObjectDecl {
  Loc at;
  const ObjectType* type = nullptr;
  std::string name;
  int32_t x = 0, y = 0;
  bool sized = false;  // `size W x H` given: the object's size in the frame editor
  int32_t width = 0, height = 0;
  std::vector<uint8_t> editData;
  std::vector<ImageFile> images;
  std::vector<Setting> settings;
  std::vector<EngineAnswer> answers;  // engines only
};

// The host's window and display, as the scene sets them.
struct ScreenSize {
  // clang-format off
  Loc at;            // line 0: not given
  // clang-format on
  int32_t width = 0, height = 0;
};

struct Scene {
  std::string file;
  // clang-format off
  int frames = 0;  // 0: not given in the scene
  int frameRate = 0;  // 'frame rate N': the engines' clock; 0: not given (60)
  ScreenSize window;   // the client size of the host's window
  // clang-format on
  bool stretch = false;  // the host stretches the frame with the window
  ScreenSize display;    // the initial display size
  // The frame's maximum number of objects ('max objects N'); 0: the host's own.
  int maxObjects = 0;
  Loc maxObjectsAt;
  // The kinds of warning the scene's 'quiet KIND' lines silence.
  std::vector<std::string> quiet;
  // The most MiB the play's decoded images may take ('image budget N'); 0: 1024.
  int imageBudget = 0;
  Loc imageBudgetAt;
  std::vector<ObjectDecl> objects;
  std::vector<Event> events;

  int findObject(std::string_view name) const;
  // The frame count to play: the scene's, or the last frame an event names, or 1.
  int framesToPlay() const;
};

}  // namespace ombrix::player
