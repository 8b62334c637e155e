// The files a scene names, through the standard library's paths in the system's form.
#include "tools/player/file_names.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files/names.h"

namespace ombrix::player {

// Cuts the file name off the scene's text and puts `name` there: "scenes/a.txt" and "b.png" give
// "scenes/b.png", with the separators as the scene spells them. A name with a root, even a bare
// Windows drive, is returned unchanged.
std::string fromSceneFolder(const std::string& scene, const std::string& name) {
  const std::filesystem::path file = files::pathOf(name);
  const std::filesystem::path scenePath = files::pathOf(scene);
  if (name.empty() || !scenePath.has_parent_path() || file.has_root_name() || file.has_root_directory()) return name;
  return scene.substr(0, scene.size() - files::textOf(scenePath.filename()).size()) + name;
}

// The error code keeps a failed lookup from throwing. Links are followed, so a link to a folder is
// a Folder and a dangling one None.
FileKind fileKind(const std::string& name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(files::pathOf(name), error);
  if (!std::filesystem::exists(status)) return FileKind::None;
  if (std::filesystem::is_directory(status)) return FileKind::Folder;
  return std::filesystem::is_regular_file(status) ? FileKind::Regular : FileKind::Other;
}

bool opensForReading(const std::string& name) { return std::ifstream(files::pathOf(name), std::ios::binary).is_open(); }

}  // namespace ombrix::player
