// The routines of the host's services record and of its Surface object.
#include <cstring>
#include <set>
#include <string>

#include "host/host_impl.h"
#include "platform/files/files.h"

namespace ombrix::host {

namespace {

constexpr size_t kNameBufferSize = 260;

// The handles OpenFile gave out and CloseFile has not taken back; CloseFile closes
// nothing else, so a stray handle cannot close a descriptor the process uses.
std::set<int32_t>& openFiles() {
  static std::set<int32_t> files;
  return files;
}

int32_t OMBRIX_CDECL surfaceImageCount(void* surfaceRunData) {
  Host::Impl* host = Host::Impl::owning(surfaceRunData);
  if (host == nullptr) {
    Host::Impl::reportToAll("Surface image count asked of an unknown object");
    return 0;
  }
  return static_cast<int32_t>(host->record(surfaceRunData)->surfaceImages.size());
}

void* OMBRIX_CDECL surfaceImageSurface(void* surfaceRunData, int32_t image) {
  Host::Impl* host = Host::Impl::owning(surfaceRunData);
  if (host == nullptr) {
    Host::Impl::reportToAll("Surface image asked of an unknown object");
    return nullptr;
  }
  const std::vector<void*>& images = host->record(surfaceRunData)->surfaceImages;
  if (image < 0 || static_cast<size_t>(image) >= images.size()) return nullptr;
  return images[static_cast<size_t>(image)];
}

}  // namespace

// The name is read from the 260-byte buffer only up to its end: a name without its
// terminating zero opens nothing.
int32_t OMBRIX_STDCALL openFile(char* nameBuffer, uint32_t* size, int32_t flags) {
  static_cast<void>(flags);
  if (nameBuffer == nullptr) return -1;
  const size_t length = strnlen(nameBuffer, kNameBufferSize);
  if (length == kNameBufferSize) return -1;
  uint64_t fileSize = 0;
  const int32_t fd = files::openForReading(std::string(nameBuffer, length).c_str(), &fileSize);
  if (fd < 0) return -1;
  if (size != nullptr) *size = static_cast<uint32_t>(fileSize);
  openFiles().insert(fd);
  return fd;
}

void OMBRIX_STDCALL closeFile(int32_t fileHandle) {
  if (openFiles().erase(fileHandle) == 0) {
    Host::Impl::reportToAll("CloseFile(" + std::to_string(fileHandle) + "): not a handle OpenFile gave out");
    return;
  }
  files::close(fileHandle);
}

int openFileCount() { return static_cast<int>(openFiles().size()); }

int32_t SurfaceKind::createRunObject(void* runData, void*, void*) {
  auto* surface = static_cast<SurfaceObject*>(runData);
  surface->imageSurface = surfaceImageSurface;
  surface->imageCount = surfaceImageCount;
  return 0;
}

}  // namespace ombrix::host
