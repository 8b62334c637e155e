// The files a scene names, as the system takes their names (UTF-8 texts): found from the
// scene's folder, and what is there.
#pragma once

#include <string>

namespace ombrix::player {

// The file `name` names for a scene read from the file `scene`: a relative name is taken
// from the scene's folder, as the host takes it from its application's folder. What
// separates folders and what is absolute is the system's: on Windows '\' and '/'
// separate, and C:\x, C:/x and \\server\share\x are absolute (\x and C:x are taken as
// Windows takes them: from the current drive, from the drive's current folder); on Linux
// only '/' separates and only /x is absolute. The folder is written as the scene's name
// writes it, so that the name looked for reads the same on both systems.
std::string fromSceneFolder(const std::string& scene, const std::string& name);

// What a name names, found without opening anything.
enum class FileKind { None, Regular, Folder, Other };  // Other: a pipe, a device...
FileKind fileKind(const std::string& name);
// Whether the file opens for reading.
bool opensForReading(const std::string& name);

}  // namespace ombrix::player
