// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file beside
// the target, is flushed to disk and only then renamed over the target, so a failed or
// interrupted write leaves the previous file as it was and a reader sees the old file or the
// whole new one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Status.h"

namespace windrel {

// The system calls a write goes through. Tests replace one of them to make a write fail at a
// chosen step; each behaves like its POSIX namesake (-1 and errno on failure).
struct FileWriteOps {
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;

  static FileWriteOps System();
};

// Writes `data` to `path` through a temporary file in the same folder. A failure leaves `path`
// untouched and removes the temporary file.
Status ReplaceFileSafely(const std::string& path, std::span<const std::byte> data,
                         const FileWriteOps& ops = FileWriteOps::System());

// Who may read a secret's file: its owner alone (mode 0600). The owner is the writer unless
// `owner` names another (root writing for the station's user); -1 keeps the writer's.
struct PrivateFileOwner {
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
};

// As ReplaceFileSafely, for a secret: the file is made with mode 0600 before its first byte is
// written, whatever mode the file it replaces had, and handed to `owner` before it is renamed
// into place, so that no other user can read it at any moment.
Status ReplacePrivateFile(const std::string& path, std::span<const std::byte> data,
                          const PrivateFileOwner& owner = {},
                          const FileWriteOps& ops = FileWriteOps::System());

// Appends bytes to the file being made; false once a write failed (the file is then given up).
using AppendBytes = std::function<bool(std::span<const std::byte> data)>;

// As ReplaceFileSafely, for a file made a piece at a time, so that a long file never sits in
// memory whole: `produce` appends its pieces and says whether it made the whole file. A failure
// of a write or of `produce` leaves `path` untouched and removes the temporary file.
Status ReplaceFileFrom(const std::string& path,
                       const std::function<Status(const AppendBytes& append)>& produce,
                       const FileWriteOps& ops = FileWriteOps::System());

// Reads the whole of `path`, refusing files longer than `max_size` bytes before reading them.
Status ReadWholeFile(const std::string& path, size_t max_size, std::vector<std::byte>& data);

// Reads at most `limit` bytes from the front of `path`; the rest of a longer file is ignored.
// Like ReadWholeFile, refuses anything but a regular file.
Status ReadFileFront(const std::string& path, size_t limit, std::vector<std::byte>& data);

}  // namespace windrel
