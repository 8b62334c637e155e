// What the scene player knows of one object type: its name in a scene file, where its
// objects come from, and the tables it carries as data (editor rows, RunData fields,
// numbered actions, conditions and expressions). Adding a type is one entry of this
// shape (object_types.cpp); nothing else in the player names a type.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ace.h"
#include "framework/layout.h"
#include "framework/properties.h"

namespace ombrix::engine {
struct NodeKindInfo;
}

namespace ombrix::player {

enum class TypeOrigin : uint8_t {
  Plugin,   // a deliverable loaded from the plug-ins folder
  Engine,   // the recording engine, made by the player
  Plain,    // one of the host's own objects with nothing special
  Surface,  // the host's Surface object, its images from files
};

// A list whose stored number is the choice's position plus a base (the render target
// sizes of the material cache store their exponent, from 1).
struct ListBase {
  const char* const* choices;  // the row's choices, as the row names them
  int base;
};

// An EditData that holds a list of records the editor adds one at a time (the material
// cache's stored materials): a count, then the records one after the other. The rows of
// such a type's property sheet name fields of one record.
struct StoredRecords {
  std::string_view word;  // the scene line that adds one ("material")
  uint32_t countOffset;   // EditData offset of the int32 count
  uint32_t firstOffset;   // EditData offset of record 0
  uint32_t size;          // bytes of one record
  // Fills a new record as the editor's button does (the record at position `index`).
  void (*initialise)(uint8_t* record, int32_t index);
  // clang-format off
  uint32_t nameOffset;    // record offset of the row a name after the word sets
  // clang-format on
};

// A record an object keeps outside its RunData that the engine reads in place (a
// material of the cache), for the trace and the final state.
struct OwnedRecord {
  std::string label;  // "material 0"
  std::string name;   // the record's own name ("checker"), empty for none
  std::span<const FieldInfo> fields;
  const uint8_t* data;
  size_t size;
};

// What the player reads of the engine an object was added to, as RunData offsets (-1:
// the object has no such value).
struct EngineView {
  int32_t engine = -1;  // the engine the object was added to (a RunData address, 0: none)
};

// What the editor shows beside one setting (found by the row's identifier): its
// information text, for a spin edit its range (low == high: no range), and the editor's
// own kind of row where the property row's kind says less (a button is a heading there).
struct SettingNote {
  uint32_t id;
  const char* information;
  int32_t low = 0;
  int32_t high = 0;
  const char* kind = nullptr;
};

// Who chose the value a new object starts with: the editor, whose initial values the
// action prompts document ("Enter FOV (default: 72)"), or the player, where nothing
// documents one (a node starts visible at scale 1; every other byte at 0).
enum class StartedBy : uint8_t { Player, Editor };

// A value a new object's EditData starts with: the editor's documented initial value, or
// what an author expects of a node (visible, at scale 1). Every other byte starts at 0.
struct InitialValue {
  // clang-format off
  uint32_t offset;      // EditData offset
  FieldType type;       // U8, I16, I32 or F32
  // clang-format on
  double value;
  const char* setting;  // the editor's label, or the field's name when no row shows it
  const char* shown;    // the value as an author reads it ("72 degrees")
  StartedBy by = StartedBy::Player;
};

// What a setting's number counts in. After a number `one` follows 1 and `many` every
// other value ("1 world unit", "0.5 world units"); a unit without them (a ratio, a
// fraction) leaves the number alone.
struct Unit {
  // clang-format off
  const char* name;            // as the reference names it: "radians", "width / height"
  // clang-format on
  const char* one = nullptr;
  const char* many = nullptr;
};

// What one editor setting means to an author, for the reference, --list and the
// warnings: found by the row's label among the rows that name a field.
struct SettingAbout {
  const char* label;
  const char* meaning;          // one line
  const Unit* unit = nullptr;   // null: a check box, a choice, a text, an image
  const char* range = nullptr;  // the values that work and what is done with the others
};

// A setting that leaves an object nothing to draw, or that is almost surely not what
// the author meant, for the scene's warnings.
struct Undrawable {
  const char* kind;  // the word of the scene line 'quiet KIND' that silences it (kWarningKinds)
  // The label of the setting to blame: the warning points at its last line ("Up Vector
  // Position *": at the last line of those labels).
  const char* setting;
  std::string message;     // what follows the object's name
  std::string scope = {};  // the stored record the setting is of ("material 0"), empty: the object's own
  // Warned of only when the scene gives the object a material that may have a texture
  // (a setting that changes nothing but how a texture lies on the mesh).
  bool textured = false;
};

// The kinds of warning a scene can silence ('quiet fov'), with what each warns of.
struct WarningKind {
  std::string_view word;
  std::string_view about;
};
inline constexpr WarningKind kWarningKinds[] = {
    {"visible", "an object that is not visible"},
    {"scale", "a scale of 0"},
    {"radius", "a sphere or a sky dome of radius 0"},
    {"clipping", "a camera's near clipping plane not before its far one"},
    {"near", "a camera's near clipping plane at or below 0"},
    {"fov", "a camera's field of view of pi (180 degrees) or more, or of 0 or less"},
    {"up", "a camera's up vector of 0, 0, 0 or along its view"},
    {"aspect", "a camera's aspect ratio 1% or more off its rectangle's"},
    {"colour", "a material's diffuse colour set while the vertex colours replace it"},
    {"tiles", "a water surface of no tiles"},
    {"repeat", "a texture repeated 0 times over a water or a plane that the scene gives a textured material"},
    {"engine", "a visible node that never joins an engine"},
    {"camera", "pictures asked of an engine when the scene has no camera"},
    {"events", "an event that never runs"},
};

struct ObjectType {
  // clang-format off
  std::string_view name;        // the word that declares such an object in a scene
  // clang-format on
  TypeOrigin origin = TypeOrigin::Plugin;
  std::string_view pluginFile = {};  // file name in the plug-ins folder (Plugin only)
  uint32_t editDataSize = 0;
  std::span<const PropertyRow> properties = {};  // every row the editor may show
  std::span<const FieldInfo> runFields = {};     // the RunData's field table
  // clang-format off
  const AceRegistry* aces = nullptr;        // the numbered ACEs with texts and parameters
  // clang-format on
  // The engine's kind of node the objects are, null: not a node. The two offsets are
  // the kind's (its NodeHandle and NodeState block, -1: none), set from it with it.
  const engine::NodeKindInfo* engineKind = nullptr;
  int32_t handleOffset = -1;
  int32_t nodeOffset = -1;
  EngineView view = {};
  // EditData offsets of the object's int16 width and height in the frame editor (-1:
  // the type stores no size).
  int32_t editWidthOffset = -1;
  int32_t editHeightOffset = -1;
  std::span<const ListBase> listBases = {};
  const StoredRecords* stored = nullptr;
  std::vector<OwnedRecord> (*ownedRecords)(const void* runData) = nullptr;
  std::span<const SettingNote> notes = {};  // for the authors' reference
  std::span<const InitialValue> initial = {};
  // What of the EditData (as the scene sets it) leaves the object nothing to draw.
  std::vector<Undrawable> (*undrawable)(std::span<const uint8_t> editData) = nullptr;
  std::span<const SettingAbout> about = {};  // every row that names a field
};

// Writes the type's initial values into a new EditData of the type's size.
void writeInitialValues(const ObjectType& type, std::span<uint8_t> editData);

// The types this build of the player knows, in the order they are listed to authors.
std::span<const ObjectType* const> knownTypes();

}  // namespace ombrix::player
