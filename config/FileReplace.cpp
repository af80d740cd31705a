#include "FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace windrel {

namespace {

std::string Reason(int err) {
  return std::strerror(err);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Closes a descriptor on every way out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Creates a fresh temporary file beside `path`. Names are unique within the process by the
// counter and across processes by the pid; O_EXCL settles any remaining collision.
Status CreateTemporary(const std::string& path, mode_t mode, std::string& temp_path, int& fd) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return Status::Ok();
    if (errno != EEXIST) {
      return Status::Failure("cannot create a temporary file beside " + path + ": " +
                             Reason(errno));
    }
  }
  return Status::Failure("cannot create a temporary file beside " + path +
                         ": too many leftover temporaries");
}

bool WriteAll(const FileWriteOps& ops, int fd, std::span<const std::byte> data, int& err) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ops.write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileWriteOps FileWriteOps::System() {
  return FileWriteOps{
      [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
  };
}

Status ReplaceFileSafely(const std::string& path, std::span<const std::byte> data,
                         const FileWriteOps& ops) {
  // A failed write is told with its own reason.
  return ReplaceFileFrom(
      path,
      [data](const AppendBytes& append) {
        (void)append(data);
        return Status::Ok();
      },
      ops);
}

namespace {

// Both kinds of replacement: a file that keeps the old one's mode, or a private one.
Status ReplaceFile(const std::string& path,
                   const std::function<Status(const AppendBytes& append)>& produce,
                   const FileWriteOps& ops, const PrivateFileOwner* private_owner) {
  std::string temp_path;
  int fd = -1;
  const mode_t mode = private_owner ? 0600 : 0666;
  if (Status created = CreateTemporary(path, mode, temp_path, fd); !created) return created;
  Descriptor file(fd);

  auto fail = [&](const std::string& reason) {
    file.Close();
    ::unlink(temp_path.c_str());
    return Status::Failure(reason);
  };

  if (private_owner) {
    // The umask can only narrow the mode given to open; this makes it exact.
    if (::fchmod(file.Get(), 0600) != 0) {
      return fail("cannot make " + temp_path + " private: " + Reason(errno));
    }
    const bool other_owner = private_owner->owner != static_cast<uid_t>(-1) ||
                             private_owner->group != static_cast<gid_t>(-1);
    if (other_owner && ::fchown(file.Get(), private_owner->owner, private_owner->group) != 0) {
      return fail("cannot hand " + temp_path + " to its owner: " + Reason(errno));
    }
  } else {
    // Overwriting keeps the permissions the old file had.
    struct stat old_file {};
    if (::stat(path.c_str(), &old_file) == 0) ::fchmod(file.Get(), old_file.st_mode & 07777);
  }

  // The first failed write ends the file; its reason is the one told.
  int err = 0;
  const AppendBytes append = [&](std::span<const std::byte> data) {
    return err == 0 && WriteAll(ops, file.Get(), data, err);
  };
  const Status produced = produce(append);
  if (err != 0) return fail("cannot write " + temp_path + ": " + Reason(err));
  if (!produced) return fail(produced.Reason());
  if (ops.fsync(file.Get()) != 0)
    return fail("cannot flush " + temp_path + " to disk: " + Reason(errno));
  if (file.Close() != 0) return fail("cannot close " + temp_path + ": " + Reason(errno));
  if (ops.rename(temp_path.c_str(), path.c_str()) != 0) {
    return fail("cannot replace " + path + ": " + Reason(errno));
  }

  // The rename is durable only once the folder itself is on disk.
  const std::string folder = FolderOf(path);
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0 || ops.fsync(dir.Get()) != 0) {
    return Status::Failure("wrote " + path + " but cannot flush its folder " + folder +
                           " to disk: " + Reason(errno));
  }
  return Status::Ok();
}

}  // namespace

Status ReplaceFileFrom(const std::string& path,
                       const std::function<Status(const AppendBytes& append)>& produce,
                       const FileWriteOps& ops) {
  return ReplaceFile(path, produce, ops, nullptr);
}

Status ReplacePrivateFile(const std::string& path, std::span<const std::byte> data,
                          const PrivateFileOwner& owner, const FileWriteOps& ops) {
  return ReplaceFile(
      path,
      [data](const AppendBytes& append) {
        (void)append(data);
        return Status::Ok();
      },
      ops, &owner);
}

namespace {

// Opens `path` for reading and makes sure it is a regular file, whose size lands in `size`.
// Non-blocking, so a FIFO in the folder is refused instead of waiting for a writer.
Status OpenRegularFile(const std::string& path, size_t& size, int& fd) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return Status::Failure("cannot open " + path + ": " + Reason(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    return Status::Failure("cannot examine " + path + ": " + Reason(errno));
  }
  if (!S_ISREG(info.st_mode)) return Status::Failure(path + " is not a regular file");
  size = static_cast<size_t>(info.st_size);
  fd = file.Release();
  return Status::Ok();
}

// Reads up to `count` bytes into `data`, fewer where the file ends.
Status ReadUpTo(int fd, const std::string& path, size_t count, std::vector<std::byte>& data) {
  data.resize(count);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Failure("cannot read " + path + ": " + Reason(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  return Status::Ok();
}

}  // namespace

Status ReadWholeFile(const std::string& path, size_t max_size, std::vector<std::byte>& data) {
  size_t size = 0;
  int fd = -1;
  if (Status opened = OpenRegularFile(path, size, fd); !opened) return opened;
  Descriptor file(fd);
  if (size > max_size) {
    return Status::Failure(path + " is " + std::to_string(size) + " bytes long, more than the " +
                           std::to_string(max_size) + " bytes allowed");
  }
  // Read one byte past the size fstat gave, so a file that grew meanwhile is noticed.
  if (Status read = ReadUpTo(file.Get(), path, size + 1, data); !read) return read;
  if (data.size() > size) return Status::Failure(path + " changed while it was being read");
  return Status::Ok();
}

Status ReadFileFront(const std::string& path, size_t limit, std::vector<std::byte>& data) {
  size_t size = 0;
  int fd = -1;
  if (Status opened = OpenRegularFile(path, size, fd); !opened) return opened;
  Descriptor file(fd);
  return ReadUpTo(file.Get(), path, limit, data);
}

}  // namespace windrel
