// The files a scene names, checked as a play would read them: the images the editor
// stores (the host's image filters must read them) and the files given to actions.
#include <fstream>

#include "platform/files/names.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/file_names.h"
#include "tools/player/play.h"

namespace ombrix::player {

Result<> readable(const std::string& path) {
  switch (fileKind(path)) {
    case FileKind::None: return fail({}, {}, "there is no such file");
    case FileKind::Folder: return fail({}, {}, "it is a folder");
    // A pipe or a device would hold the play until something writes to it.
    case FileKind::Other: return fail({}, {}, "it is not a regular file");
    case FileKind::Regular: break;
  }
  if (!opensForReading(path)) return fail({}, {}, "it cannot be read");
  return {};
}

namespace {

// Whether a file's first bytes read as text (letters, digits, blanks, UTF-8).
bool holdsText(const std::string& path) {
  std::ifstream in(files::pathOf(path), std::ios::binary);
  char buffer[512];
  in.read(buffer, sizeof buffer);
  const std::string_view head(buffer, size_t(in.gcount()));
  if (head.empty()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    const auto c = static_cast<unsigned char>(head[i]);
    uint32_t codePoint = 0;
    if (c >= 0x80) {
      const size_t n = utf8Sequence(head, i, codePoint);
      // A sequence cut by the end of the buffer is text, where the file goes on past it.
      if (n == 0 && (i + 4 < head.size() || head.size() < sizeof buffer)) return false;
      i += n > 0 ? n - 1 : 0;
    } else if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<> loadOutcome(const std::string& path, int32_t load) {
  static const std::string kNoImage = "it is no image the host's image filters read (PNG, JPEG, BMP, TGA or GIF)";
  const char* said = ombrix_hsvc2_load_problem(load);
  const std::string why = said != nullptr ? said : std::string();
  if (said != nullptr && why.empty()) return {};
  // The filters know no format in it: a text file is told as such.
  if (why.empty() || why.starts_with("it is no image"))
    return fail({}, {}, holdsText(path) ? "it holds text, not an image" : kNoImage);
  return fail({}, {}, why);
}

Result<> decodeImage(const HostServices& services, const std::string& path, images::HostSurface& surface) {
  if (Result<> opened = readable(path); !opened) return opened;
  const int32_t load = ombrix_hsvc2_load_count();
  if (images::loadImageFile(services, surface.get(), path.c_str(), 0) != 0) return {};
  if (ombrix_hsvc2_load_count() > load) return loadOutcome(path, load);
  return fail({}, {}, "it cannot be read");
}

// An image the editor stores that the play cannot start without.
Diagnostic imageFileError(const ImageFile& f, const std::string& why) {
  return {f.at, "cannot read " + player::quoted(f.written) + " as an image: " + why};
}

std::string lookedFor(const Arg& a) {
  std::string written = a.source;
  if (!written.empty() && written.front() == '"' && closingQuote(written, 0) == written.size() - 1)
    written = unescapeQuoted(std::string_view(written).substr(1, written.size() - 2));
  std::error_code error;
  if (written == a.value->text || std::filesystem::exists(a.value->text, error)) return {};
  return " (looked for " + player::quoted(a.value->text) + ")";
}

Result<> loadableFile(const HostServices& services, const Arg& a) {
  if ((a.role != ParamRole::ImageFile && a.role != ParamRole::ShaderFile) || a.value->op != Expr::Op::Text) return {};
  if (a.role == ParamRole::ShaderFile) return readable(a.value->text);
  images::HostSurface decoded;
  return decodeImage(services, a.value->text, decoded);
}

Result<FileReport> checkSceneFiles(const Scene& scene, const std::string* pluginsDir) {
  FileReport report;
  std::optional<host::Host> started;  // its image filters, as a play decodes with them
  if (Result<> ready = startHost(started); !ready) return std::unexpected(std::move(ready.error()));
  host::Host& host = *started;
  if (pluginsDir != nullptr) {
    std::map<const ObjectType*, host::Plugin*> loaded;
    if (Result<> plugins = loadScenePlugins(host, scene, *pluginsDir, loaded); !plugins)
      report.errors = std::move(plugins.error().errors);
  }
  for (const ObjectDecl& o : scene.objects)
    for (const ImageFile& f : o.images) {
      images::HostSurface surface;
      if (const Result<> decoded = decodeImage(host.services(), f.path, surface); !decoded)
        report.errors.push_back(imageFileError(f, decoded.error().reason()));
    }
  // Files given to actions, as written in the scene: a load of one that cannot be read
  // does nothing.
  auto calls = [&](const Call& call) {
    for (const Arg& a : call.args)
      if (const Result<> loadable = loadableFile(host.services(), a); !loadable)
        report.warnings.push_back({a.at, "cannot load " + a.source + lookedFor(a) + " (" +
                                             (a.role == ParamRole::ImageFile ? "an image" : "a shader") + "): " +
                                             loadable.error().reason() + "; the action will do nothing with it"});
  };
  for (const Event& e : scene.events)
    for (const Statement& st : e.body)
      if (st.kind == Statement::Kind::Call || st.kind == Statement::Kind::Expect) calls(st.call);
  return report;
}

}  // namespace ombrix::player
