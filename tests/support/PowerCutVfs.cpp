/*
 * Wraps SQLite's default VFS so that each named file keeps undo records of writes and truncations
 * since its last successful sync, in process-wide state guarded by one mutex. SQLite allocates
 * szOsFile bytes per file: a ShimFile followed by the system VFS's own file, to which almost every
 * method forwards. Write, truncate, sync and delete check `stopped` first and report success
 * without touching the disk once it is set. PowerOn replays the undo records newest first,
 * truncates to the synced size and unlinks files created while stopped. The shared state is
 * static, so only one PowerCutVfs may exist at a time.
 */
#include "PowerCutVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace windrel::testing {

namespace {

// What a write since the last sync replaced: the bytes that were there (none beyond the end).
struct Undo {
  // When a write reaches past the end of the file, only the part that already existed is kept. The
  // growth is removed later by truncating to syncedSize.
  sqlite3_int64 offset = 0;
  std::vector<char> bytes;
};

struct FileState {
  // Size at the last successful sync, or at the first open through the shim.
  sqlite3_int64 syncedSize = 0;
  std::vector<Undo> undo;
};

struct Shared {
  std::mutex mutex;
  sqlite3_vfs* system = nullptr;
  bool stopped = false;
  // Counts open shim files, named or not; PowerOn refuses while it is above zero.
  int openFiles = 0;
  int syncs = 0;
  std::map<std::string, FileState> files;
  // Names first opened while stopped that did not exist before the open; the real open still
  // creates them on disk.
  std::set<std::string> madeWhileStopped;
};

// Constructed on first use, so any call that needs the state finds it ready.
Shared& State() {
  static Shared shared;
  return shared;
}

struct ShimFile {
  // Must stay first: SQLite's sqlite3_file pointer is cast straight to ShimFile.
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
  std::string* path;   // null for files without a name, which are not kept
};

sqlite3_file* Real(sqlite3_file* file) {
  return reinterpret_cast<ShimFile*>(file)->real;
}

// -1 signals a failed size query.
sqlite3_int64 SizeOf(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return -1;
  return size;
}

// Keeps what [offset, offset + amount) holds before it changes; under the lock.
int KeepBefore(const ShimFile* file, sqlite3_int64 offset, sqlite3_int64 amount) {
  // operator[] makes an entry with syncedSize 0 if the path has none.
  FileState& state = State().files[*file->path];
  const sqlite3_int64 size = SizeOf(file->real);
  if (size < 0) return SQLITE_IOERR;
  Undo undo;
  undo.offset = offset;
  // Size 100, write at 90 of 20: min(110, 100) - 90 keeps 10 bytes at 90. Write at 120 of 10:
  // min(130, 100) - 120 is -20, so 0 bytes, and an empty record is still pushed.
  const sqlite3_int64 kept = std::max<sqlite3_int64>(0, std::min(offset + amount, size) - offset);
  undo.bytes.resize(static_cast<std::size_t>(kept));
  if (kept > 0) {
    const int rc =
        file->real->pMethods->xRead(file->real, undo.bytes.data(), static_cast<int>(kept), offset);
    if (rc != SQLITE_OK) return rc;
  }
  state.undo.push_back(std::move(undo));
  return SQLITE_OK;
}

int ShimClose(sqlite3_file* file) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  // The real file is closed only if it has methods.
  const int rc = shim->real->pMethods ? shim->real->pMethods->xClose(shim->real) : SQLITE_OK;
  {
    std::lock_guard lock(State().mutex);
    --State().openFiles;
  }
  // The FileState stays after close, so PowerOn can still restore this file.
  delete shim->path;
  shim->path = nullptr;
  return rc;
}

int ShimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int ShimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  std::lock_guard lock(State().mutex);
  if (State().stopped) return SQLITE_OK;
  if (shim->path) {
    // The old bytes are saved before the write. If saving them fails, the write is refused, so no
    // change goes unrecorded.
    if (const int rc = KeepBefore(shim, offset, amount); rc != SQLITE_OK) return rc;
  }
  return shim->real->pMethods->xWrite(shim->real, buffer, amount, offset);
}

int ShimTruncate(sqlite3_file* file, sqlite3_int64 size) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  std::lock_guard lock(State().mutex);
  if (State().stopped) return SQLITE_OK;
  if (shim->path) {
    const sqlite3_int64 now = SizeOf(shim->real);
    // Only shrinking loses bytes. Cutting 4096 to 1024 keeps 3072 bytes at 1024; growth is undone
    // by PowerOn's ftruncate.
    if (now > size) {
      if (const int rc = KeepBefore(shim, size, now - size); rc != SQLITE_OK) return rc;
    }
  }
  return shim->real->pMethods->xTruncate(shim->real, size);
}

int ShimSync(sqlite3_file* file, int flags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  std::lock_guard lock(State().mutex);
  if (State().stopped) return SQLITE_OK;
  const int rc = shim->real->pMethods->xSync(shim->real, flags);
  // A failed sync keeps the undo records, so PowerOn still rolls back those writes.
  if (rc == SQLITE_OK && shim->path) {
    FileState& state = State().files[*shim->path];
    state.undo.clear();
    state.syncedSize = SizeOf(shim->real);
    ++State().syncs;
  }
  return rc;
}

int ShimFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Real(file)->pMethods->xFileSize(Real(file), size);
}
int ShimLock(sqlite3_file* file, int level) {
  return Real(file)->pMethods->xLock(Real(file), level);
}
int ShimUnlock(sqlite3_file* file, int level) {
  return Real(file)->pMethods->xUnlock(Real(file), level);
}
int ShimCheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int ShimFileControl(sqlite3_file* file, int op, void* arg) {
  // Memory-mapped reads would bypass nothing, but writes through a map would: none here.
  if (op == SQLITE_FCNTL_MMAP_SIZE) {
    *static_cast<sqlite3_int64*>(arg) = 0;
    return SQLITE_OK;
  }
  return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int ShimSectorSize(sqlite3_file* file) {
  return Real(file)->pMethods->xSectorSize(Real(file));
}
int ShimDeviceCharacteristics(sqlite3_file* file) {
  return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShimShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
}
int ShimShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShimShmBarrier(sqlite3_file* file) {
  Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShimShmUnmap(sqlite3_file* file, int deleteFlag) {
  return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}

// Version 2: shared memory for write-ahead logging, and no memory-mapped pages.
const sqlite3_io_methods SHIM_METHODS = {
    2,
    ShimClose,
    ShimRead,
    ShimWrite,
    ShimTruncate,
    ShimSync,
    ShimFileSize,
    ShimLock,
    ShimUnlock,
    ShimCheckReservedLock,
    ShimFileControl,
    ShimSectorSize,
    ShimDeviceCharacteristics,
    ShimShmMap,
    ShimShmLock,
    ShimShmBarrier,
    ShimShmUnmap,
    nullptr,
    nullptr,
};

int ShimOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
             int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  // A null pMethods on failure tells SQLite not to call xClose for this file.
  shim->base.pMethods = nullptr;
  // The real file's space follows the ShimFile, provided by the szOsFile sum.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->path = nullptr;
  // Checked before the open, since an open with the create flag would make the file exist.
  const bool existed = name && access(name, F_OK) == 0;
  const int rc = system->xOpen(system, name, shim->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  std::lock_guard lock(State().mutex);
  ++State().openFiles;
  if (name) {
    shim->path = new std::string(name);
    if (State().stopped && !existed) State().madeWhileStopped.insert(*shim->path);
    // A file opened again keeps its earlier syncedSize and undo records.
    if (State().files.find(*shim->path) == State().files.end()) {
      // A file met the first time is as it was synced: what was there before the shim was not
      // written through it.
      State().files[*shim->path].syncedSize = SizeOf(shim->real);
    }
  }
  // Methods are installed only once the bookkeeping is done and the open has succeeded.
  shim->base.pMethods = &SHIM_METHODS;
  return SQLITE_OK;
}

int ShimDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  std::lock_guard lock(State().mutex);
  if (State().stopped) return SQLITE_OK;
  const int rc = system->xDelete(system, name, syncDir);
  // Forgets the file so PowerOn does not restore one that is gone.
  if (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT) State().files.erase(name);
  return rc;
}

int ShimAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return system->xAccess(system, name, flags, out);
}
int ShimFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return system->xFullPathname(system, name, size, out);
}
int ShimRandomness(sqlite3_vfs* vfs, int size, char* out) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return system->xRandomness(system, size, out);
}
int ShimSleep(sqlite3_vfs* vfs, int micros) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return system->xSleep(system, micros);
}
int ShimCurrentTime(sqlite3_vfs* vfs, double* out) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return system->xCurrentTime(system, out);
}
int ShimGetLastError(sqlite3_vfs* vfs, int size, char* out) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  // The system VFS may leave xGetLastError null.
  return system->xGetLastError ? system->xGetLastError(system, size, out) : 0;
}
int ShimCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return system->xCurrentTimeInt64(system, out);
}

sqlite3_vfs& Shim() {
  // Static, because SQLite keeps the registered pointer.
  static sqlite3_vfs vfs{};
  return vfs;
}

// Writes `bytes` at `offset` of the file at `path`; empty or why not.
std::string PutBack(const std::string& path, const FileState& state) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return "";
    return "cannot open " + path + ": " + std::strerror(errno);
  }
  std::string trouble;
  // Newest first: after a sync, write A at 0 replaced X, then write B replaced A. Restoring B's
  // record (A) and then A's (X) leaves X. The loop stops at the first failure.
  for (auto undo = state.undo.rbegin(); undo != state.undo.rend() && trouble.empty(); ++undo) {
    const ssize_t written = ::pwrite(fd, undo->bytes.data(), undo->bytes.size(), undo->offset);
    if (written != static_cast<ssize_t>(undo->bytes.size())) {
      trouble = "cannot put back " + path + ": " + std::strerror(errno);
    }
  }
  // Drops growth since the sync, and cuts back bytes that restored records wrote beyond
  // syncedSize.
  if (trouble.empty() && ::ftruncate(fd, state.syncedSize) != 0) {
    trouble = "cannot cut " + path + " back: " + std::strerror(errno);
  }
  ::close(fd);
  return trouble;
}

}  // namespace

PowerCutVfs::PowerCutVfs() {
  std::lock_guard lock(State().mutex);
  // The lock_guard is released when this throws.
  if (State().system) throw std::logic_error("one power-cut VFS at a time");
  // Needed before sqlite3_vfs_find.
  sqlite3_initialize();
  sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  if (!system) throw std::runtime_error("no default SQLite VFS");
  State().system = system;
  // Clears whatever an earlier instance left.
  State().stopped = false;
  State().syncs = 0;
  State().files.clear();
  State().madeWhileStopped.clear();
  sqlite3_vfs& vfs = Shim();
  vfs = sqlite3_vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + system->szOsFile;
  vfs.mxPathname = system->mxPathname;
  vfs.zName = "power-cut";
  // Every forwarding function reads the system VFS from here.
  vfs.pAppData = system;
  vfs.xOpen = ShimOpen;
  vfs.xDelete = ShimDelete;
  vfs.xAccess = ShimAccess;
  vfs.xFullPathname = ShimFullPathname;
  vfs.xRandomness = ShimRandomness;
  vfs.xSleep = ShimSleep;
  vfs.xCurrentTime = ShimCurrentTime;
  vfs.xGetLastError = ShimGetLastError;
  vfs.xCurrentTimeInt64 = ShimCurrentTimeInt64;
  if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) throw std::runtime_error("VFS not registered");
}

PowerCutVfs::~PowerCutVfs() {
  std::lock_guard lock(State().mutex);
  // Restores the system VFS as default before removing the shim, so a default VFS is always
  // registered.
  sqlite3_vfs_register(State().system, 1);
  sqlite3_vfs_unregister(&Shim());
  // A null system allows the next instance.
  State().system = nullptr;
}

void PowerCutVfs::PowerCut() {
  std::lock_guard lock(State().mutex);
  State().stopped = true;
}

std::string PowerCutVfs::PowerOn() {
  std::lock_guard lock(State().mutex);
  // Nothing changes and `stopped` stays set, so a test can close its connections and call again.
  if (State().openFiles > 0) {
    return std::to_string(State().openFiles) +
           " SQLite files are still open: close every connection before the power comes back";
  }
  std::string trouble;
  for (const auto& [path, state] : State().files) {
    // After the first failure, later files are not put back, yet all records are cleared below.
    if (trouble.empty()) trouble = PutBack(path, state);
  }
  for (const std::string& path : State().madeWhileStopped) ::unlink(path.c_str());
  State().files.clear();
  State().madeWhileStopped.clear();
  // Writes, syncs and deletions reach the disk again.
  State().stopped = false;
  return trouble;
}

int PowerCutVfs::Syncs() const {
  std::lock_guard lock(State().mutex);
  return State().syncs;
}

}  // namespace windrel::testing
