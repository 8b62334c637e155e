// The files a scene names, checked as a play would read them: the images the editor
// stores (the host's image filters must read them) and the files given to actions.
#include <filesystem>
#include <fstream>

#include "tools/player/play.h"

namespace ombrix::player {
namespace {

// A file opened for reading, or why it cannot be ("there is no such file").
Result<> readable(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return fail({}, {}, "there is no such file");
  if (std::filesystem::is_directory(status)) return fail({}, {}, "it is a folder");
  if (!std::ifstream(path, std::ios::binary)) return fail({}, {}, "it cannot be read");
  return {};
}

// Whether a file's first bytes read as text (letters, digits, blanks, UTF-8).
bool holdsText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char buffer[512];
  in.read(buffer, sizeof buffer);
  const std::string_view head(buffer, size_t(in.gcount()));
  if (head.empty()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    const auto c = static_cast<unsigned char>(head[i]);
    uint32_t codePoint = 0;
    if (c >= 0x80) {
      const size_t n = utf8Sequence(head, i, codePoint);
      if (n == 0 && i + 4 < head.size()) return false;  // a sequence cut by the end of the buffer is text
      i += n > 0 ? n - 1 : 0;
    } else if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<> decodeImage(const HostServices& services, const std::string& path, images::HostSurface& surface) {
  if (Result<> opened = readable(path); !opened) return opened;
  if (images::loadImageFile(services, surface.get(), path.c_str(), 0) != 0) return {};
  if (holdsText(path)) return fail({}, {}, "it holds text, not an image");
  return fail({}, {}, "it is no image the host's image filters read (PNG, JPEG, BMP, TGA or GIF)");
}

// An image the editor stores that the play cannot start without.
Diagnostic imageFileError(const ImageFile& f, const std::string& why) {
  return {f.at, "cannot read " + player::quoted(f.written) + " as an image: " + why};
}

Result<> loadableFile(const HostServices& services, const Arg& a) {
  if ((a.role != ParamRole::ImageFile && a.role != ParamRole::ShaderFile) || a.value->op != Expr::Op::Text) return {};
  if (a.role == ParamRole::ShaderFile) return readable(a.value->text);
  images::HostSurface decoded;
  return decodeImage(services, a.value->text, decoded);
}

FileReport checkSceneFiles(const Scene& scene) {
  FileReport report;
  host::Host host;  // its image filters, as a play decodes with them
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
        report.warnings.push_back({a.at, "cannot load " + a.source + " (" +
                                             (a.role == ParamRole::ImageFile ? "an image" : "a shader") +
                                             "): " + loadable.error().reason() + "; the action will do nothing with it"});
  };
  for (const Event& e : scene.events)
    for (const Statement& st : e.body)
      if (st.kind == Statement::Kind::Call || st.kind == Statement::Kind::Expect) calls(st.call);
  return report;
}

}  // namespace ombrix::player
