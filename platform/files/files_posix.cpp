// Host files on Linux: handles are file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/files.h"

namespace ombrix::files {

int32_t openForReading(const char* name, uint64_t* size) {
  // Opening a FIFO for reading waits for a writer: without waiting, the open returns at
  // once and the check below refuses what is not a regular file.
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size != nullptr) *size = static_cast<uint64_t>(info.st_size);
  return fd;
}

void close(int32_t handle) { ::close(handle); }

int64_t position(int32_t handle) { return static_cast<int64_t>(::lseek(handle, 0, SEEK_CUR)); }

int64_t regularFileSize(int32_t handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool readAt(int32_t handle, uint64_t offset, void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    // pread takes its own offset, so the descriptor's position never moves. A short read continues
    // where it stopped: with 100 bytes wanted and 60 read, the next call asks for 40 at offset +
    // 60.
    const ssize_t n = ::pread(handle, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before size bytes arrived.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace ombrix::files
