// Reading a scene file. The format is described in tools/player/README.md; every
// error names the file, line and column and says what was expected there.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/player/object_type.h"
#include "tools/player/result.h"
#include "tools/player/scene.h"

namespace ombrix::player {

// Longest line and most errors the reader takes; frame numbers stop at kMaxFrames.
inline constexpr size_t kMaxLineLength = 4096;
inline constexpr size_t kMaxErrors = 40;
inline constexpr int kMaxFrames = 100000;
// The play's image budget in MiB: 1 GiB unless the scene or the command line sets it.
inline constexpr int kDefaultImageBudget = 1024;
inline constexpr int kMaxImageBudget = 1 << 20;
// The most objects 'max objects N' lets a frame hold.
inline constexpr int kMaxObjectsLimit = 100000;
// Most stored records (materials) one object's EditData takes.
inline constexpr int kMaxStoredRecords = 1000;

// The scene, or every error of the file (in the file's order, at most kMaxErrors); then
// `partial`, when given, gets what could be read of it (--check reads its image files).
Result<Scene> parseScene(std::string_view text, std::string file, std::span<const ObjectType* const> types,
                         Scene* partial = nullptr);

// "unknown object type 'primitve' (did you mean 'primitive'?)", or with the known types
// when none is near.
std::string unknownTypeMessage(std::string_view name, std::span<const ObjectType* const> types);

// "file:line:column: error: message" (or "warning"); "file: error: message" for a
// diagnostic of no line.
std::string formatDiagnostic(const std::string& file, const Diagnostic& d, std::string_view severity = "error");

// What a scene that reads well asks for and a play of `frames` frames never does: an
// event whose first frame comes after the last one (its expect lines would go
// unchecked), a scene without objects, settings that leave an object nothing to draw or
// that are almost surely not what was meant, objects that can never show (with
// `pictures`: an engine asked for pictures without a camera). The kinds the scene's
// 'quiet KIND' lines name go to `silenced` instead (when given).
std::vector<Diagnostic> sceneWarnings(const Scene& scene, int frames, bool pictures = false,
                                      std::vector<Diagnostic>* silenced = nullptr);
// In the order of the file (stable: what one line gives keeps its order).
void sortByPlace(std::vector<Diagnostic>& diagnostics);

// The type of value an expression gives, and the row of a call.
ValueType resultType(const Scene& scene, const Call& call);
// The type's ACEs of one kind (empty for a type without ACEs), one of them, its text.
const std::vector<AceDescriptor>& acesOf(const ObjectType& type, AceKind kind);
const AceDescriptor* aceOf(const ObjectType& type, AceKind kind, int number);
const char* textOf(const ObjectType& type, AceKind kind, int number);
size_t countOf(const ObjectType& type, AceKind kind);
bool isTriggered(const ObjectType& type, int condition);
// What parameter `param` of the row names, from its title and the row's text.
ParamRole paramRole(const AceDescriptor& ace, AceKind kind, size_t param);
// The range of an integer parameter whose title lists its choices ("(0 = Off, 1 = Box,
// 2 = Frustum Box)": 0 to 2); false when the title lists none.
bool titleChoices(const char* title, int32_t& first, int32_t& last);

}  // namespace ombrix::player
