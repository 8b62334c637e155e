// ombrix-player: plays a scene file through the host simulator and prints what every
// action, condition and expression did. See tools/player/README.md.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/player/commands.h"
#include "tools/player/object_type.h"
#include "tools/player/parser.h"
#include "tools/player/runner.h"
#include "tools/player/trace.h"

namespace {

using namespace ombrix;
using namespace ombrix::player;

constexpr const char* kUsage =
    "usage: ombrix-player [options] [scene]\n"
    "  scene             the scene file to play (default: the showcase of examples/)\n"
    "  --frames N        play N frames (default: the scene's 'frames', or its last event frame)\n"
    "  --plugins DIR     the folder of the built plug-ins (default: the build's plugins folder)\n"
    "  --quiet, -q       print only warnings, failed expects and the summary\n"
    "  --json            print the whole play as one JSON document\n"
    "  --check           read the scene and report its errors; play nothing\n"
    "  --list [TYPE]     list the object types, or one type's settings and ACEs\n"
    "  --help            this text\n"
    "exit status: 0 every expect held, 1 an expect failed, 2 the scene has errors or cannot be played\n";

const char* kindText(PropertyKind kind) {
  switch (kind) {
    case PropertyKind::Group: return "heading";
    case PropertyKind::CheckBox: return "on or off";
    case PropertyKind::List: return "one of";
    case PropertyKind::Decimal: return "decimal number";
    case PropertyKind::Whole: return "whole number";
    case PropertyKind::Text: return "text in double quotes";
    case PropertyKind::Image: return "image file name in double quotes, or an image id";
  }
  return "?";
}

const char* paramText(AceKind kind, int16_t type) {
  if (kind == AceKind::Expression) return type == int16_t(ExpressionParamType::Text) ? "text" : "number";
  switch (ParamType(type)) {
    case ParamType::Object: return "object";
    case ParamType::Number: return "number";
    case ParamType::Comparison: return "comparison and number";
    case ParamType::Colour: return "colour number";
    case ParamType::Text: return "text";
    case ParamType::File: return "file name text";
  }
  return "value";
}

int list(std::string_view name) {
  if (name.empty()) {
    std::cout << "object types:";
    for (const ObjectType* t : knownTypes()) std::cout << " " << t->name;
    std::cout << "\n(ombrix-player --list TYPE lists a type's settings and ACEs)\n";
    return 0;
  }
  for (const ObjectType* t : knownTypes()) {
    if (t->name != name) continue;
    std::cout << t->name << " settings:\n";
    if (t->origin == TypeOrigin::Engine) {
      std::cout << "  answer COMMAND = value    what the engine replies to a command, from the first one on:\n";
      for (int32_t code = 0; code < 256; ++code) {
        const CommandLayout* layout = layoutOf(code);
        const char* reply = nullptr;
        switch (layout != nullptr ? layout->reply : ReplyShape::None) {
          case ReplyShape::YesNo: reply = "yes or no"; break;
          case ReplyShape::Float: reply = "a number"; break;
          case ReplyShape::Count: reply = "a whole number"; break;
          case ReplyShape::Floats: reply = "X, Y, Z"; break;
          default: break;
        }
        if (reply != nullptr) std::cout << "    " << commandNameOf(code) << " = " << reply << "\n";
      }
    }
    if (t->origin == TypeOrigin::Surface) std::cout << "  image \"FILE\"    its next image, numbered from 0\n";
    if (t->stored != nullptr)
      std::cout << "  " << t->stored->word << " [\"NAME\"]    a new stored " << t->stored->word
                << "; the settings below it set it (a label under several headings: 'Heading / Label')\n";
    if (t->editWidthOffset >= 0) std::cout << "  (its declaration takes 'size W x H': its rectangle in the frame editor)\n";
    if (t->origin == TypeOrigin::Plain) std::cout << "  (none: a host object with no settings and no ACEs)\n";
    for (const PropertyRow& row : t->properties) {
      if (row.kind == PropertyKind::Group) {
        std::cout << "  [" << row.label << "]\n";
        continue;
      }
      std::cout << "  " << row.label << " = " << kindText(row.kind);
      for (size_t i = 0; i < row.choices.size(); ++i) std::cout << (i ? ", " : " ") << "'" << row.choices[i] << "'";
      std::cout << "\n";
    }
    for (AceKind kind : {AceKind::Action, AceKind::Condition, AceKind::Expression}) {
      const auto& aces = acesOf(*t, kind);
      if (aces.empty()) continue;
      std::cout << t->name << " " << kindName(kind) << "s:\n";
      for (size_t i = 0; i < aces.size(); ++i) {
        std::cout << "  " << i << "  " << (aces[i].text ? aces[i].text : "");
        if (kind == AceKind::Condition && aces[i].flags == uint16_t(ConditionFlags::Triggered)) std::cout << "  [triggered]";
        for (size_t p = 0; p < aces[i].paramTypes.size(); ++p)
          std::cout << (p ? "; " : "  (") << "%" << p << " " << paramText(kind, aces[i].paramTypes[p]) << ": "
                    << (aces[i].paramTitles[p] ? aces[i].paramTitles[p] : "");
        std::cout << (aces[i].paramTypes.empty() ? "" : ")") << "\n";
      }
    }
    return 0;
  }
  std::cerr << "ombrix-player: unknown object type '" << name << "' (known types:";
  for (const ObjectType* t : knownTypes()) std::cerr << " " << t->name;
  std::cerr << ")\n";
  return 2;
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  PlayOptions options;
  options.pluginsDir = OMBRIX_PLAYER_PLUGINS;
  std::string scenePath = std::string(OMBRIX_PLAYER_EXAMPLES) + "/showcase.scene";
  bool quiet = false, asJson = false, checkOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "ombrix-player: " << arg << " needs " << what << "\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--frames") {
      const std::string n = value("a number of frames");
      char* end = nullptr;
      const long frames = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || frames < 1 || frames > kMaxFrames) {
        std::cerr << "ombrix-player: --frames takes a number from 1 to " << kMaxFrames << ", not '" << n << "'\n";
        return 2;
      }
      options.frames = int(frames);
    } else if (arg == "--plugins") {
      options.pluginsDir = value("a folder");
    } else if (arg == "--quiet" || arg == "-q") {
      quiet = true;
    } else if (arg == "--json") {
      asJson = true;
    } else if (arg == "--check") {
      checkOnly = true;
    } else if (arg == "--list") {
      return list(i + 1 < argc && argv[i + 1][0] != '-' ? std::string_view(argv[i + 1]) : std::string_view());
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "ombrix-player: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      scenePath = std::string(arg);
    }
  }

  std::string text;
  std::error_code folderError;
  if (std::filesystem::is_directory(scenePath, folderError)) {
    std::cerr << "ombrix-player: " << scenePath << " is a folder; give a scene file\n";
    return 2;
  }
  if (!readFile(scenePath, text)) {
    std::cerr << "ombrix-player: cannot read " << scenePath << "\n";
    return 2;
  }
  const ParseResult parsed = parseScene(text, scenePath, knownTypes());
  if (!parsed.errors.empty()) {
    for (const Diagnostic& d : parsed.errors) std::cerr << formatDiagnostic(scenePath, d) << "\n";
    return 2;
  }
  const std::vector<Diagnostic> warnings =
      sceneWarnings(parsed.scene, options.frames > 0 ? options.frames : parsed.scene.framesToPlay());
  for (const Diagnostic& d : warnings) std::cerr << formatDiagnostic(scenePath, d, "warning") << "\n";
  if (checkOnly) {
    std::cout << scenePath << ": no errors"
              << (warnings.empty() ? "" : ", " + std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning" : " warnings"))
              << "\n";
    return 0;
  }
  std::unique_ptr<TraceSink> sink =
      asJson ? jsonTrace(std::cout, std::cerr) : textTrace(std::cout, quiet ? TraceStyle::Quiet : TraceStyle::Full);
  return playScene(parsed.scene, options, *sink, std::cerr);
}
