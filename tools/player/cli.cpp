#include "tools/player/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/library.h"
#include "platform/files/names.h"
#include "tools/player/check_shaders.h"
#include "tools/player/commands.h"
#include "tools/player/json_trace.h"
#include "tools/player/object_type.h"
#include "tools/player/parser.h"
#include "tools/player/pictures.h"
#include "tools/player/report.h"
#include "tools/player/runner.h"
#include "tools/player/setting_facts.h"
#include "tools/player/text.h"
#include "tools/player/trace.h"

namespace ombrix::player {
namespace {

// Everything the command line sets. An option is one field here and one line in
// addOptions; what it does is read from these fields in runPlayer.
struct Options {
  std::string scene;    // empty: the default scene; "-": standard input
  int frames = 0;       // 0: the scene's own count
  int imageBudget = 0;  // MiB; 0: the scene's
  std::string pluginsDir;
  bool quiet = false;
  bool json = false;
  bool check = false;
  std::string list;    // with --list: the type it names, or empty for every type
  std::string report;  // with --report: the HTML page to write
  std::string renderDir;
  std::vector<int> renderFrames;
  std::string gltfDir;
};

constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";

void addOptions(CLI::App& app, Options& o, const PlayerDefaults& defaults) {
  app.add_option("scene", o.scene, "the scene file to play, or - for standard input (default: " + defaults.scene + ")")
      ->type_name("SCENE");
  app.add_option("--frames", o.frames,
                 "play N frames, 1 to " + std::to_string(kMaxFrames) +
                     " (default: the scene's 'frames', or its last event frame)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxFrames).description(""));
  app.add_option("--image-budget", o.imageBudget,
                 "the MiB the play's decoded images may take together, 1 to " + std::to_string(kMaxImageBudget) +
                     " (default: the scene's 'image budget', or " + std::to_string(kDefaultImageBudget) + ")")
      ->type_name("MIB")
      ->check(CLI::Range(1, kMaxImageBudget).description(""));
  // The last one given counts: `./ombrix play` gives the build's folder before the
  // author's options.
  app.add_option("--plugins", o.pluginsDir, "the folder of the plug-ins (default: " + o.pluginsDir + ")")
      ->type_name("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("-q,--quiet", o.quiet, "no trace: only errors, warnings, failed expects and the summary");
  app.add_flag("--json", o.json, "the whole play (or the check) as one JSON document on standard output");
  app.add_flag("--check", o.check, "read the scene and report its errors and warnings; play nothing");
  // A build without the renderer does not list --render; runPlayer refuses it.
  CLI::Option* render =
      app.add_option("--render", o.renderDir, "write every frame's picture as PNG into DIR (<engine>-<frame>.png)")
          ->type_name("DIR");
  if (whyNoPictures() != nullptr) render->group("");
  app.add_option("--export-gltf", o.gltfDir,
                 "write every frame of each engine as a glTF 2.0 binary into DIR (<engine>-<frame>.glb)")
      ->type_name("DIR");
  app.add_option("--render-frames", o.renderFrames,
                 std::string(whyNoPictures() == nullptr ? "with --render, --export-gltf or --report"
                                                        : "with --export-gltf or --report") +
                     ": only these frames, as 1,5,10")
      ->type_name("N,...")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::Range(1, kMaxFrames).description(""));
  app.add_option("--list", o.list, "list the object types, or one type's settings and numbered ACEs")
      ->type_name("[TYPE]")
      ->expected(0, 1);
  app.add_option("--report", o.report, "also write the play as one self-contained HTML page: objects, timeline, charts")
      ->type_name("FILE");
}

const char* kindText(PropertyKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added.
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
  // The kind has to be looked at first: expression parameters are numbered by ExpressionParamType
  // and the others by ParamType, so one number can mean different things in the two.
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

// What an engine object can be told to answer, command by command.
void listAnswers(std::ostream& out) {
  out << "  answer COMMAND = value    what the engine replies to a command, from the first one on:\n";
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
    if (reply != nullptr) out << "    " << commandNameOf(code) << " = " << reply << "\n";
  }
}

// One row of a type's sheet: what to write, then what the setting means, the values
// that work and where it starts.
void listSetting(const ObjectType& type, const PropertyRow& row, std::ostream& out) {
  if (row.kind == PropertyKind::Group) {
    out << "  [" << row.label << "]\n";
    return;
  }
  const SettingFacts f = settingFacts(type, row);
  out << "  " << row.label << " = " << kindText(row.kind);
  for (size_t i = 0; i < row.choices.size(); ++i) out << (i ? ", " : " ") << "'" << trim(row.choices[i]) << "'";
  if (!f.unit.empty()) out << " (" << f.unit << ")";
  out << "\n";
  const std::string values = row.choices.empty() ? f.values() : f.range;
  for (const std::string& line : {f.meaning, values.empty() ? values : "values: " + values, "starts at " + f.start})
    if (!line.empty()) out << "      " << line << "\n";
}

// A type's settings: the rows of its editor, and what else its declaration takes.
void listSettings(const ObjectType& type, std::ostream& out) {
  if (type.origin == TypeOrigin::Engine) listAnswers(out);
  if (type.origin == TypeOrigin::Surface) out << "  image \"FILE\"    its next image, numbered from 0\n";
  if (type.stored != nullptr)
    out << "  " << type.stored->word << " [\"NAME\"]    a new stored " << type.stored->word
        << "; the settings below it set it (a label under several headings: 'Heading / Label')\n";
  if (type.editWidthOffset >= 0)
    out << "  (its declaration takes 'size W x H': its rectangle in the frame editor, in pixels)\n";
  if (type.origin == TypeOrigin::Plain) out << "  (none: a host object with no settings and no ACEs)\n";
  for (const PropertyRow& row : type.properties) listSetting(type, row, out);
  if (type.stored != nullptr)
    out << "  (a new " << type.stored->word << " starts where one added at run time does: the player's choice for the "
        << "editor's, which nothing documents)\n";
  // Initial values of fields no row of the editor shows, once per field.
  for (size_t i = 0; i < type.initial.size(); ++i) {
    const InitialValue& v = type.initial[i];
    const bool shownAbove = std::any_of(type.properties.begin(), type.properties.end(), [&](const PropertyRow& row) {
      return std::string_view(v.setting) == row.label;
    });
    if (!shownAbove && (i == 0 || std::string_view(type.initial[i - 1].setting) != v.setting))
      out << "  (" << v.setting << ", no setting of the editor, starts at " << v.shown << ")\n";
  }
}

// A type's numbered actions, conditions and expressions with their parameters.
void listAces(const ObjectType& type, std::ostream& out) {
  for (AceKind kind : {AceKind::Action, AceKind::Condition, AceKind::Expression}) {
    const auto& aces = acesOf(type, kind);
    if (aces.empty()) continue;
    out << type.name << " " << kindName(kind) << "s:\n";
    for (size_t i = 0; i < aces.size(); ++i) {
      out << "  " << i << "  " << (aces[i].text ? aces[i].text : "");
      if (kind == AceKind::Condition && aces[i].flags == uint16_t(ConditionFlags::Triggered)) out << "  [triggered]";
      for (size_t p = 0; p < aces[i].paramTypes.size(); ++p)
        out << (p ? "; " : "  (") << "%" << p << " " << paramText(kind, aces[i].paramTypes[p]) << ": "
            << (aces[i].paramTitles[p] ? aces[i].paramTitles[p] : "");
      out << (aces[i].paramTypes.empty() ? "" : ")") << "\n";
    }
  }
}

// The object types, or one type's settings and ACEs. Type names are matched without
// regard to case.
Result<> list(std::string_view name, std::ostream& out) {
  if (name.empty()) {
    out << "object types:";
    for (const ObjectType* t : knownTypes()) out << " " << t->name;
    out << "\n(ombrix-player --list TYPE lists a type's settings and ACEs)\n";
    out << "warnings a scene line 'quiet KIND' silences:\n";
    for (const WarningKind& k : kWarningKinds) out << "  quiet " << k.word << "    " << k.about << "\n";
    return {};
  }
  for (const ObjectType* t : knownTypes()) {
    if (!equalsIgnoreCase(t->name, name)) continue;
    out << t->name << " settings:\n";
    listSettings(*t, out);
    listAces(*t, out);
    return {};
  }
  return fail({}, {}, unknownTypeMessage(name, knownTypes()));
}

// The scene's text.
Result<std::string> readScene(const std::string& path, std::istream& in) {
  std::ostringstream buffer;
  if (path == kStandardInput) {
    buffer << in.rdbuf();
    if (in.bad()) return fail({}, {}, "cannot read the scene from standard input");
    return buffer.str();
  }
  std::error_code folderError;
  const std::filesystem::path named = files::pathOf(path);
  if (std::filesystem::is_directory(named, folderError)) return fail({}, {}, path + " is a folder; give a scene file");
  std::ifstream file(named, std::ios::binary);
  if (file) buffer << file.rdbuf();
  if (!file || file.bad()) return fail({}, {}, "cannot read " + path);
  return buffer.str();
}

// The host services come first, from the player's own folder (never from the plug-ins':
// an author's host folder holds the host's real HSVC2.dll): they decode the scene's
// image files, and the host simulator's image bank is theirs. The host throws when
// their library cannot be loaded: its reason is the failure.
Result<> loadHostServices(const std::string& folder, const std::string& scene) {
  try {
    host::library::loadServices(folder);
  } catch (const std::exception& e) {
    return fail(scene, {}, e.what());
  }
  return {};
}

// The report page's sink, writing to `file` (opened here).
Result<std::unique_ptr<TraceSink>> openReport(const Options& options, const PlayerDefaults& defaults,
                                              const std::string& source, const std::vector<Diagnostic>& warnings,
                                              const GltfPage* page, std::ofstream& file) {
  Result<ReportInputs> inputs = readReportAssets(defaults.chartDir, defaults.viewerDir);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  file.open(files::pathOf(options.report), std::ios::binary | std::ios::trunc);
  if (!file) return fail({}, {}, "cannot write " + options.report);
  inputs->sceneText = source;
  inputs->warnings = warnings;
  inputs->picturesDir = options.renderDir;  // the pictures the play draws go beside its frames
  if (page != nullptr) {
    Result<> read = readGltfAssets(defaults.viewerDir, defaults.scene3dBundle, *inputs);
    if (!read) return std::unexpected(std::move(read.error()));
    inputs->gltfPage = page;  // and the frames in 3D beside them
  }
  return htmlReport(file, std::move(*inputs));
}

// Plays a scene that read without errors: the trace to `out` (or the JSON document, or
// nothing with --quiet), diagnostics to `err`, and the report page with --report.
Result<bool> playChecked(const Options& options, const PlayerDefaults& defaults, const Scene& scene,
                         const std::string& source, const std::vector<Diagnostic>& warnings, JsonTrace& json,
                         std::ostream& out, std::ostream& err) {
  PlayOptions playOptions;
  playOptions.pluginsDir = options.pluginsDir;
  playOptions.frames = options.frames;
  playOptions.imageBudget = options.imageBudget;
  playOptions.renderDir = options.renderDir;
  playOptions.renderFrames = options.renderFrames;
  playOptions.gltfDir = options.gltfDir;
  // Not between the lines of a trace that goes to the terminal too.
  if (defaults.errIsTerminal && (options.quiet || !defaults.outIsTerminal)) playOptions.progress = &err;
  // Nothing a quiet play prints tells what a step changed.
  playOptions.fieldChanges = !options.quiet || options.json || !options.report.empty();
  const std::unique_ptr<TraceSink> trace = textTrace(out);
  const std::unique_ptr<TraceSink> diagnostics = diagnosticTrace(err);
  TraceSinks sinks;
  if (options.json) sinks.add(json);
  else if (!options.quiet) sinks.add(*trace);
  sinks.add(*diagnostics);
  std::ofstream reportFile;
  std::unique_ptr<TraceSink> report;
  // The report's frames in 3D, exported by the play itself when no folder is given.
  std::optional<GltfPage> page;
  if (!options.report.empty() && !defaults.scene3dBundle.empty())
    playOptions.gltfPage = &page.emplace(GltfPage::kBudget, options.gltfDir);
  if (!options.report.empty()) {
    Result<std::unique_ptr<TraceSink>> opened =
        openReport(options, defaults, source, warnings, page ? &*page : nullptr, reportFile);
    if (!opened) return std::unexpected(std::move(opened.error()));
    report = std::move(*opened);
    sinks.add(*report);
  }
  Result<bool> held = playScene(scene, playOptions, sinks);
  if (reportFile.is_open()) {
    reportFile.close();
    // A play that could not run leaves no page behind, not even part of one.
    std::error_code ignored;
    if (!held) std::filesystem::remove(files::pathOf(options.report), ignored);
    if (held && !reportFile) return fail({}, {}, "cannot write " + options.report);
  }
  return held;
}

// Reads the scene and checks or plays it: whether every expect held. Warnings go to
// `err`, the trace to `out`; `json` is the JSON document once the warnings are known.
Result<bool> play(const Options& options, const PlayerDefaults& defaults, const std::string& path,
                  const std::string& name, std::istream& in, std::ostream& out, std::ostream& err,
                  std::optional<JsonTrace>& json) {
  const Result<std::string> source = readScene(path, in);
  if (!source) return std::unexpected(source.error());
  Scene partial;
  const Result<Scene> scene = parseScene(*source, name, knownTypes(), &partial);
  if (!scene) {
    // --check reports every problem: the image files of the scene that could be named
    // are read too, so that a missing file does not hide an unreadable one.
    if (!options.check || !loadHostServices(defaults.servicesDir, name)) return std::unexpected(scene.error());
    std::vector<Diagnostic> errors = scene.error().errors;
    const Result<FileReport> found = checkSceneFiles(partial, &options.pluginsDir);
    if (!found) return std::unexpected(found.error());
    errors.insert(errors.end(), found->errors.begin(), found->errors.end());
    sortByPlace(errors);
    return fail(name, std::move(errors));
  }
  if (Result<> services = loadHostServices(defaults.servicesDir, name); !services)
    return std::unexpected(services.error());
  std::vector<Diagnostic> silenced;
  std::vector<Diagnostic> warnings = sceneWarnings(*scene, options.frames > 0 ? options.frames : scene->framesToPlay(),
                                                   !options.renderDir.empty(), &silenced);
  // A check loads the plug-ins as the play would; a play loads them itself.
  const Result<FileReport> found = checkSceneFiles(*scene, options.check ? &options.pluginsDir : nullptr);
  if (!found) return std::unexpected(found.error());
  const FileReport& files = *found;
  warnings.insert(warnings.end(), files.warnings.begin(), files.warnings.end());
  if (options.check) {
    // The play says the same of a shader when it first draws with it.
    const std::vector<Diagnostic> shaders = checkShaders(*scene);
    warnings.insert(warnings.end(), shaders.begin(), shaders.end());
  }
  sortByPlace(warnings);
  for (const Diagnostic& d : warnings) err << formatDiagnostic(name, d, "warning") << "\n";
  JsonTrace& document = json.emplace(out, name, warnings, silenced);
  // What the play would stop at, every one of them.
  if (options.check && !files.errors.empty()) return fail(name, files.errors);
  if (options.check) {
    if (options.json) document.checked();
    else
      out << name << ": no errors"
          << (warnings.empty()
                  ? ""
                  : ", " + std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning" : " warnings"))
          << "\n";
    return true;
  }
  return playChecked(options, defaults, *scene, *source, warnings, document, out, err);
}

// Every error of a failure on the error output: "file:line:column: error: ..." for the
// scene's, "ombrix-player: ..." for the run's own.
void printFailure(const Failure& failure, std::ostream& err) {
  for (const Diagnostic& d : failure.errors)
    err << (failure.scene.empty() ? "ombrix-player: " + d.message : formatDiagnostic(failure.scene, d)) << "\n";
}

// A run whose output could not be written all fails, whatever it found: a trace or a
// document cut short on a full disk must not pass for a whole one.
int finish(int status, std::ostream& out, std::ostream& err) {
  // Output may still sit in a buffer, so a write error can stay hidden until this flush. It turns
  // even status 1 into 2.
  out.flush();
  if (!out) {
    err << "ombrix-player: cannot write to the standard output\n";
    status = 2;
  }
  err.flush();
  // If err cannot be written, a success becomes 2, while a status of 1 or 2 already says that the
  // run failed and is kept.
  if (!err && status == 0) status = 2;
  return status;
}

// A command line the player cannot take: what is wrong, the usage line, status 2.
int usageError(const CLI::App& app, const std::string& what, std::ostream& out, std::ostream& err) {
  const std::string help = app.help();
  const size_t usage = help.find("Usage:");
  err << "ombrix-player: " << what << "\n"
      << help.substr(usage, help.find('\n', usage) - usage) << "\n(ombrix-player --help lists the options)\n";
  return finish(2, out, err);
}

}  // namespace

int runPlayer(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
              const PlayerDefaults& defaults) {
  CLI::App app{
      "Plays a scene file through the host simulator with the built plug-ins and prints what every "
      "action, condition and expression did.",
      "ombrix-player"};
  std::string footer =
      "Exit status: 0 every expect held, 1 an expect failed, 2 the scene has errors or cannot be played.";
#ifdef _WIN32
  footer +=
      "\nThe player takes the plug-ins from the folder above its own unless --plugins names another, and loads the "
      "stand-in host services library HSVC2.dll from its own folder (" +
      defaults.servicesDir + "): never copy that file into the host.";
#endif
  app.footer(footer);
  app.set_version_flag("--version", std::string("ombrix-player ") + OMBRIX_VERSION);
  // The same options on every platform: on Windows a scene named by a path that
  // starts with a slash is a scene, not an option written the Windows way.
  app.allow_windows_style_options(false);
  Options options;
  options.pluginsDir = defaults.pluginsDir;
  addOptions(app, options, defaults);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return finish(0, out, err);
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return finish(0, out, err);
  } catch (const CLI::ParseError& e) {
    return usageError(app, e.what(), out, err);
  }
  // An option this build cannot do, with --check too: a check of a play it cannot play
  // would pass for one.
  if (const char* why = whyNoPictures(); why != nullptr && app.count("--render") > 0)
    return usageError(app, std::string("--render: ") + why, out, err);
  if (app.count("--list") > 0) {
    const Result<> listed = list(options.list, out);
    if (!listed) printFailure(listed.error(), err);
    return finish(listed ? 0 : 2, out, err);
  }

  const std::string path = options.scene.empty() ? defaults.scene : options.scene;
  const std::string name = path == kStandardInput ? kStandardInputName : path;
  std::optional<JsonTrace> json;
  const Result<bool> held = play(options, defaults, path, name, in, out, err, json);
  if (!held) {
    printFailure(held.error(), err);
    // A scene that cannot be read or played still gives its document, with the errors.
    if (options.json) (json ? *json : json.emplace(out, name, std::vector<Diagnostic>{})).failed(held.error().errors);
  }
  return finish(!held ? 2 : *held ? 0 : 1, out, err);
}

}  // namespace ombrix::player
