/*
 * Keeps the plant password as a plain file beside the settings store. Set checks the word, makes
 * the folder, picks an owner when run as root and writes through ReplacePrivateFile. An empty word
 * goes to Clear instead, which unlinks the file. Read refuses links, non-regular files and
 * oversized files, and notices a file that grows while it is read. State looks only at whether the
 * file exists and has a size above zero.
 */
#include "PlantPassword.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "FileReplace.h"

namespace windrel {

namespace {

std::string Reason(int err) {
  return std::strerror(err);
}

// Closes a descriptor on every way out of a function.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The three-byte string_view is needed because a plain literal would end at its NUL and leave CR
// and LF unchecked.
Status CheckWord(std::string_view word) {
  if (word.size() > PLANT_PASSWORD_MAX_SIZE) {
    return Status::Failure("the plant password is " + std::to_string(word.size()) +
                           " bytes long, at most " + std::to_string(PLANT_PASSWORD_MAX_SIZE) +
                           " fit");
  }
  if (word.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    return Status::Failure("the plant password must not contain a NUL or a line break");
  }
  return Status::Ok();
}

// Root setting the password for a station that runs as its own user hands the file to that user,
// the owner of the folder the settings live in; anyone else keeps it.
Status OwnerFor(const std::string& folder, PrivateFileOwner& owner) {
  // The reset leaves both ids at -1, so a non-root writer, or root writing into a root-owned
  // folder, keeps the file as its own.
  owner = PrivateFileOwner{};
  if (::geteuid() != 0) return Status::Ok();
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    return Status::Failure("cannot examine " + folder + ": " + Reason(errno));
  }
  // The file is handed to the folder's owner and group only when the folder belongs to a user
  // other than root.
  if (info.st_uid != 0) owner = PrivateFileOwner{info.st_uid, info.st_gid};
  return Status::Ok();
}

}  // namespace

PlantPassword PlantPassword::BesideStore(const std::string& store_path) {
  // For "a/b/store" this gives "a/b/" followed by PLANT_PASSWORD_FILE_NAME. A bare file name has
  // an empty parent, so the password file is then named relative to the working folder.
  const std::filesystem::path folder = std::filesystem::path(store_path).parent_path();
  return PlantPassword((folder / PLANT_PASSWORD_FILE_NAME).string());
}

Status PlantPassword::Set(std::string_view word) const {
  if (word.empty()) return Clear();
  if (Status checked = CheckWord(word); !checked) return checked;
  std::string folder = std::filesystem::path(path_).parent_path().string();
  // A bare file name has an empty parent path, and "." lets create_directories and stat work on
  // the working folder.
  if (folder.empty()) folder = ".";
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return Status::Failure("cannot make the folder " + folder + ": " + made.message());
  PrivateFileOwner owner;
  if (Status found = OwnerFor(folder, owner); !found) return found;
  return ReplacePrivateFile(path_, std::as_bytes(std::span(word.data(), word.size())), owner);
}

Status PlantPassword::Clear() const {
  // A missing file already means no password, so clearing twice succeeds.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    return Status::Failure("cannot remove " + path_ + ": " + Reason(errno));
  }
  return Status::Ok();
}

Status PlantPassword::Read(std::string& word) const {
  word.clear();
  // Never through a link: the station must not send the broker whatever file one points at.
  OpenFile file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.Get() < 0) {
    // A missing file is no error: the word stays empty.
    if (errno == ENOENT) return Status::Ok();
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link.
    if (errno == ELOOP) return Status::Failure(path_ + " is a symbolic link, not the password");
    return Status::Failure("cannot open " + path_ + ": " + Reason(errno));
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    return Status::Failure("cannot examine " + path_ + ": " + Reason(errno));
  }
  if (!S_ISREG(info.st_mode)) return Status::Failure(path_ + " is not a regular file");
  if (static_cast<std::size_t>(info.st_size) > PLANT_PASSWORD_MAX_SIZE) {
    return Status::Failure(path_ + " is longer than a password can be");
  }
  // Group and other bits are stripped only on a file this user owns. The result of fchmod is not
  // checked, so reading goes on either way.
  if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) ::fchmod(file.Get(), 0600);

  // One byte more than the size, so that a file growing meanwhile is noticed.
  std::string read(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t done = 0;
  while (done < read.size()) {
    const ssize_t n = ::read(file.Get(), read.data() + done, read.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Failure("cannot read " + path_ + ": " + Reason(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // More bytes than fstat reported means the file grew after it was examined.
  if (done > static_cast<std::size_t>(info.st_size)) {
    return Status::Failure(path_ + " changed while it was being read");
  }
  read.resize(done);
  word = std::move(read);
  return Status::Ok();
}

Status PlantPassword::State(PlantPasswordState& state) const {
  state = PlantPasswordState::NotSet;
  struct stat info {};
  // lstat examines the path itself without following a link. An empty file reads as not set,
  // matching Set, which clears rather than writes an empty word.
  if (::lstat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT) return Status::Ok();
    return Status::Failure("cannot examine " + path_ + ": " + Reason(errno));
  }
  if (info.st_size > 0) state = PlantPasswordState::Set;
  return Status::Ok();
}

const char* PlantPasswordStateText(PlantPasswordState state) {
  return state == PlantPasswordState::Set ? "set" : "not set";
}

}  // namespace windrel
