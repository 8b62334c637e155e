// Reading the host's files: the one place that knows how a file handle is opened,
// asked and read on this platform. The host's OpenFile hands these handles out and
// the host services read through them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrix::files {

// Opens a regular file for reading and fills its size; -1 when the name is no
// readable regular file.
int32_t openForReading(const char* name, uint64_t* size);
void close(int32_t handle);
// The handle's current position, or -1 for an unusable handle.
int64_t position(int32_t handle);
// The size of the regular file behind the handle, or -1 (unusable handle, not a
// regular file).
int64_t regularFileSize(int32_t handle);
// Reads exactly `size` bytes at `offset`, leaving the position as it was; false when
// the file cannot give them all.
bool readAt(int32_t handle, uint64_t offset, void* buffer, size_t size);

}  // namespace ombrix::files
