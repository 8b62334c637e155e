// Host files on Windows: handles are the C run-time's file descriptors. Every module
// of the process uses the one msvcrt.dll, so a handle the host opened is good in the
// host services too. Names are UTF-8, opened through the wide-character calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/files/files.h"
#include "platform/files/names.h"

namespace ombrix::files {

int32_t openForReading(const char* name, uint64_t* size) {
  // A pipe or device would be opened and then waited on: only a regular file is opened.
  const std::filesystem::path path = pathOf(name);
  struct _stati64 named {};
  if (::_wstati64(path.c_str(), &named) != 0 || (named.st_mode & _S_IFMT) != _S_IFREG) return -1;
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stati64 info {};
  if (::_fstati64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    ::_close(fd);
    return -1;
  }
  if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
  return fd;
}

void close(int32_t handle) { ::_close(handle); }

int64_t position(int32_t handle) { return ::_telli64(handle); }

int64_t regularFileSize(int32_t handle) {
  struct _stati64 info {};
  if (::_fstati64(handle, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
  return static_cast<int64_t>(info.st_size);
}

// The run-time has no positioned read: seek, read, and put the position back.
bool readAt(int32_t handle, uint64_t offset, void* buffer, size_t size) {
  const int64_t saved = ::_telli64(handle);
  if (saved < 0 || ::_lseeki64(handle, static_cast<int64_t>(offset), SEEK_SET) < 0) return false;
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  bool complete = true;
  while (done < size) {
    const size_t chunk = size - done > 0x40000000u ? 0x40000000u : size - done;
    const int n = ::_read(handle, out + done, static_cast<unsigned>(chunk));
    if (n <= 0) {
      complete = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::_lseeki64(handle, saved, SEEK_SET);
  return complete;
}

}  // namespace ombrix::files
