// The names of our own modules, which the Surface-object check refuses as a home of
// a Surface object's routines.
#include <cctype>
#include <cstring>

#include "images/foreign_memory.h"

namespace ombrix::images {

bool isOwnModuleFileName(const char* path, bool ignoreCase) {
  if (path == nullptr) return false;
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  const char* dot = std::strchr(name, '.');
  const size_t length = dot != nullptr ? size_t(dot - name) : std::strlen(name);
  static const char* const kOwn[] = {"ombrix_camera", "ombrix_primitive", "ombrix_water", "ombrix_sky",
                                     "ombrix_materials"};
  for (const char* own : kOwn) {
    if (std::strlen(own) != length) continue;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i) {
      const unsigned char a = static_cast<unsigned char>(name[i]);
      same = ignoreCase ? std::tolower(a) == own[i] : a == static_cast<unsigned char>(own[i]);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace ombrix::images
