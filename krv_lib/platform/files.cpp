#include "krv_lib/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/file_lock.h"

namespace krv {
namespace {

// Links followed in a row before a name counts as a loop.
constexpr int kMaxLinkHops = 8;
// Random characters in a temporary file's name, and names tried for one.
constexpr std::size_t kTempNameRandom = 6;
constexpr int kTempNameTries = 100;

std::string ParentDirectory(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

// See TrustedPath: 0 with `target` set, or the code to raise.
int ResolveTrusted(const std::string& path, std::string& target) {
  if (path.empty()) return error_code::kBadFileName;
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    // Anything but a link (a missing name too) is for the open to judge.
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return 0;
    }
    if (!TrustedOwner(st.st_uid)) return error_code::kBadFileName;
    std::string link(PATH_MAX, '\0');
    ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return ErrorCodeForErrno(errno, current);
    link.resize(static_cast<std::size_t>(n));
    current = link.front() == '/' ? link : ParentDirectory(current) + "/" + link;
  }
  return error_code::kBadFileName;
}

short LockTypeFor(OpenMode mode, Share share) {
  switch (share) {
    case Share::kShared:
      return F_RDLCK;
    case Share::kDenyWrite:
    case Share::kExclusive:
      return F_WRLCK;
    case Share::kRanges:
      return F_UNLCK;
    case Share::kPlain:
      break;
  }
  return mode == OpenMode::kInput ? F_RDLCK : F_WRLCK;
}

void CloseQuietly(int fd) {
  // Linux frees the descriptor even when close reports an error, so there
  // is nothing to try again; the data went out with the writes before.
  if (fd >= 0) close(fd);
}

// The lock whose sharing conflict is being raised, for WaitForSharedFile;
// set only while the hook runs.
struct PendingLock {
  int fd = -1;
  short type = F_UNLCK;
};
PendingLock g_pending_lock;

class ConflictBeingRaised {
 public:
  ConflictBeingRaised(int fd, short type) { g_pending_lock = {fd, type}; }
  ~ConflictBeingRaised() { g_pending_lock = {}; }
  ConflictBeingRaised(const ConflictBeingRaised&) = delete;
  ConflictBeingRaised& operator=(const ConflictBeingRaised&) = delete;
};

struct LockOutcome {
  bool kept = true;     // a lock held before was held throughout
  bool waited = false;  // a failure went through the hook first
};

// Takes `type` on `fd`, raising each failure with `path`. With
// `let_go_on_conflict` a lock held before is let go at the first conflict
// (two holders of read locks that both wait to upgrade would otherwise wait
// for each other for ever); whatever was read under it must then be read
// again.
LockOutcome LockOrRaise(int fd, short type, const std::string& path, bool let_go_on_conflict) {
  LockOutcome outcome;
  for (;;) {
    int code = TryWholeFileLock(fd, type);
    if (code == 0) return outcome;
    if (code == error_code::kPermissionDenied && let_go_on_conflict && outcome.kept) {
      TryWholeFileLock(fd, F_UNLCK);
      outcome.kept = false;
    }
    outcome.waited = true;
    ConflictBeingRaised pending(fd, type);
    RaiseError(code, path);
  }
}

struct OpenedFile {
  int fd = -1;
  short lock_type = F_RDLCK;
  bool created = false;
};

// Opens with O_CREAT only once the file is known to be missing, to learn
// whether this open made it.
int OpenOrCreate(const std::string& path, int flags, bool& created) {
  created = false;
  int fd = open(path.c_str(), flags & ~O_CREAT);
  if (fd >= 0 || errno != ENOENT || !(flags & O_CREAT)) return fd;
  fd = open(path.c_str(), flags | O_EXCL, 0666);
  if (fd >= 0) {
    created = true;
    return fd;
  }
  // Made by someone else in between: it is theirs.
  return errno == EEXIST ? open(path.c_str(), flags) : -1;
}

// One attempt at opening `target` (its trusted links already followed when
// the door may write it): 0 with `out` set, or an error code.
int TryOpen(const std::string& target, OpenMode mode, Share share, OpenedFile& out) {
  if (target.empty()) return error_code::kBadFileName;
  out.lock_type = LockTypeFor(mode, share);
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kInput:
      flags |= out.lock_type == F_WRLCK ? O_RDWR : O_RDONLY;
      break;
    case OpenMode::kOutput:
    case OpenMode::kRandom:
      flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
      break;
    case OpenMode::kAppend:
      flags |= O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW;
      break;
  }
  out.fd = OpenOrCreate(target, flags, out.created);
  if (out.fd < 0 && mode == OpenMode::kInput && out.lock_type == F_WRLCK &&
      (errno == EACCES || errno == EROFS)) {
    // A file we may only read can still be read; the best we can hold on it
    // is a read lock, which keeps writers out just the same.
    out.lock_type = F_RDLCK;
    out.fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (out.fd < 0) return ErrorCodeForErrno(errno, target);

  struct stat st {};
  if (fstat(out.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    CloseQuietly(std::exchange(out.fd, -1));
    return error_code::kBadFileName;
  }
  return 0;
}

int TruncateDescriptor(int fd, std::int64_t size) {
  while (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return ErrorCodeForErrno(errno);
  }
  return 0;
}

int SyncDescriptor(int fd) {
  // The data and what reading it back needs (its size); the rest of the
  // file's metadata can wait for the next sync of its own.
  while (fdatasync(fd) != 0) {
    if (errno == EINVAL) return 0;  // a kind of file that keeps nothing to sync
    if (errno != EINTR) return ErrorCodeForErrno(errno);
  }
  return 0;
}

// Writes `bytes` from `done` on at `offset + done`, advancing `done`, so a
// retry after a failure carries on where the last attempt stopped. (On a
// descriptor opened for appending, Linux puts every pwrite at the end.)
int WriteFrom(int fd, std::int64_t offset, std::string_view bytes, std::size_t& done) {
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorCodeForErrno(errno);
    }
    if (n == 0) return error_code::kDeviceIo;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A file this handle made and could write nothing into (a full disk) goes
// again, unless another holder has it by now (they hold a lock on it, or,
// between their open and their lock, find the name gone and open afresh).
void RemoveIfStillEmpty(int fd, const std::string& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size != 0) return;
  if (TryWholeFileLock(fd, F_WRLCK) != 0 || !NamesFile(path, fd)) return;
  unlink(path.c_str());
}

// ---- replacing a whole file ---------------------------------------------------

// Mode for the new file: the old file's, or what a plain create would give.
mode_t ModeForReplacement(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string TempPrefix(const std::string& base) { return "." + base + "."; }

bool IsTempName(const std::string& entry, const std::string& base) {
  const std::string prefix = TempPrefix(base);
  if (entry.size() != prefix.size() + kTempNameRandom || entry.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string RandomTempName(const std::string& dir, const std::string& base) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    // No randomness yet (early at boot): a clash only costs another try, so
    // the clock and a counter will do.
    static std::uint64_t counter = 0;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    value = static_cast<std::uint64_t>(now.tv_nsec) + counter++;
  }
  std::string name = dir + "/" + TempPrefix(base);
  for (std::size_t i = 0; i < kTempNameRandom; ++i, value /= kLetters.size()) {
    name.push_back(kLetters[value % kLetters.size()]);
  }
  return name;
}

// A temporary file beside the file it will replace. It holds a write lock
// from before it has a name until it is renamed or removed, so one whose
// lock is free was left by a writer that was killed.
class TempFile {
 public:
  TempFile(std::string dir, std::string base) : dir_(std::move(dir)), base_(std::move(base)) {}
  ~TempFile() {
    if (!name_.empty()) unlink(name_.c_str());
    CloseQuietly(fd_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // `target` names the file for error codes (a missing directory is 76).
  int Create(mode_t mode, const std::string& target) {
    fd_ = open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return ErrorCodeForErrno(errno, target);
    }
    if (fd_ < 0) {
      // A file system without unnamed files: the name comes first, and a
      // kill before the lock is taken leaves a file the next writer clears.
      for (int tries = 0; fd_ < 0 && tries < kTempNameTries; ++tries) {
        name_ = RandomTempName(dir_, base_);
        fd_ = open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
      }
      if (fd_ < 0) {
        name_.clear();
        return ErrorCodeForErrno(errno, target);
      }
    }
    if (fchmod(fd_, mode) != 0) return ErrorCodeForErrno(errno);
    return TryWholeFileLock(fd_, F_WRLCK);
  }

  // Gives an unnamed file its temporary name (the rename needs one).
  int LinkIn() {
    if (!name_.empty()) return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int tries = 0; tries < kTempNameTries; ++tries) {
      std::string name = RandomTempName(dir_, base_);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        return 0;
      }
      if (errno != EEXIST) return ErrorCodeForErrno(errno);
    }
    return error_code::kDeviceIo;
  }

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  void Renamed() { name_.clear(); }

 private:
  std::string dir_, base_, name_;
  int fd_ = -1;
};

// Clears temporary files of ours that killed writers left in `dir`.
void RemoveStaleTemps(const std::string& dir, const std::string& base) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  while (dirent* entry = readdir(listing)) {
    if (!IsTempName(entry->d_name, base)) continue;
    const std::string path = dir + "/" + entry->d_name;
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (TryWholeFileLock(fd, F_WRLCK) == 0 && NamesFile(path, fd)) unlink(path.c_str());
    CloseQuietly(fd);
  }
  closedir(listing);
}

void SyncDirectory(const std::string& dir) {
  // A directory that cannot be synced (some file systems) does not undo a
  // replacement already made.
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    CloseQuietly(dir_fd);
  }
}

int TryReplace(const std::string& target, std::string_view bytes) {
  const std::string base = BaseName(target);
  if (base.empty()) return error_code::kBadFileName;
  const std::string dir = ParentDirectory(target);
  RemoveStaleTemps(dir, base);
  TempFile temp(dir, base);
  if (int code = temp.Create(ModeForReplacement(target), target); code != 0) return code;
  std::size_t done = 0;
  if (int code = WriteFrom(temp.fd(), 0, bytes, done); code != 0) return code;
  if (int code = SyncDescriptor(temp.fd()); code != 0) return code;
  if (int code = temp.LinkIn(); code != 0) return code;
  if (rename(temp.name().c_str(), target.c_str()) != 0) return ErrorCodeForErrno(errno, target);
  temp.Renamed();
  SyncDirectory(dir);
  return 0;
}

// For a file whose directory the door may not write: new bytes over the old,
// then the old tail cut, under the file's lock.
void RewriteInPlace(const std::string& target, std::string_view bytes, Share share) {
  DataFile file = DataFile::Open(target, OpenMode::kRandom, share);
  file.WriteAt(0, bytes);
  file.Truncate(static_cast<std::int64_t>(bytes.size()));
  file.Sync();
  file.Close();
}

}  // namespace

int ErrorCodeForErrno(int err) {
  switch (err) {
    case ENOENT:
      return error_code::kFileNotFound;
    case ENOTDIR:
      return error_code::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return error_code::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ELOOP:
      return error_code::kBadFileName;
    case ENOSPC:
    case EDQUOT:
      return error_code::kDiskFull;
    default:
      return error_code::kDeviceIo;
  }
}

int ErrorCodeForErrno(int err, const std::string& path) {
  if (err == ENOENT && !IsDirectory(ParentDirectory(path))) return error_code::kPathNotFound;
  return ErrorCodeForErrno(err);
}

bool NamesFile(const std::string& path, int fd) {
  struct stat by_name {}, by_fd {};
  if (stat(path.c_str(), &by_name) != 0 || fstat(fd, &by_fd) != 0) return false;
  return by_name.st_dev == by_fd.st_dev && by_name.st_ino == by_fd.st_ino;
}

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return path;
  std::string text = full.lexically_normal().string();
  // A folder written with its "/" keeps it; "." and ".." do not add one.
  bool written_with_slash = path.back() == '/';
  if (text.size() > 1 && text.back() == '/' && !written_with_slash) text.pop_back();
  return text;
}

std::string TrustedPath(const std::string& path) {
  std::string target;
  RetryUntilDone(FullPath(path), [&] { return ResolveTrusted(path, target); });
  return target;
}

WaitEnd WaitForSharedFile(double seconds, bool watch_hangup) {
  if (g_pending_lock.fd < 0) return WaitForEvent(-1, seconds, watch_hangup);
  return WaitForWholeFileLock(g_pending_lock.fd, g_pending_lock.type, seconds, watch_hangup);
}

DataFile::DataFile(DataFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      lock_type_(other.lock_type_),
      created_(other.created_),
      write_failed_(other.write_failed_) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    lock_type_ = other.lock_type_;
    created_ = other.created_;
    write_failed_ = other.write_failed_;
  }
  return *this;
}

DataFile::~DataFile() { Close(); }

DataFile DataFile::Open(const std::string& path, OpenMode mode, Share share) {
  BeginFileStep();
  for (;;) {
    const std::string target = mode == OpenMode::kInput ? path : TrustedPath(path);
    const std::string shown = FullPath(target);
    OpenedFile opened;
    RetryUntilDone(shown, [&] { return TryOpen(target, mode, share, opened); });
    DataFile file(opened.fd, shown, opened.lock_type, opened.created);
    // Taken only now, on this very descriptor, so a wait for it (see
    // WaitForSharedFile) ends with the lock in hand.
    // A file whose users lock ranges of it (Share::kRanges) takes none.
    const LockOutcome lock = file.lock_type_ == F_UNLCK
                                 ? LockOutcome{}
                                 : LockOrRaise(file.fd_, file.lock_type_, shown, false);
    // The wait may have outlasted the file: its holder deleted or replaced
    // it meanwhile (a month's roll-over, a rename). The name's file now is
    // the one to use. (Each round costs a wait through the hook, so this
    // never spins.)
    if (lock.waited && !NamesFile(target, file.fd_)) continue;
    // Emptied only once the lock is ours: truncating first would destroy a
    // file another node holds.
    if (mode == OpenMode::kOutput) file.Truncate(0);
    return file;
  }
}

std::int64_t DataFile::Size() {
  std::int64_t size = 0;
  RetryUntilDone(path_, [&] {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrorCodeForErrno(errno);
    size = st.st_size;
    return 0;
  });
  return size;
}

void DataFile::ReadAt(std::int64_t offset, void* data, std::size_t size) {
  auto* out = static_cast<char*>(data);
  RetryUntilDone(path_, [&] {
    if (offset < 0) return error_code::kBadArgument;
    std::size_t got = 0;
    while (got < size) {
      ssize_t n = pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorCodeForErrno(errno);
      }
      if (n == 0) return error_code::kPastEndOfFile;
      got += static_cast<std::size_t>(n);
    }
    return 0;
  });
}

std::string DataFile::ReadAll() {
  std::string text;
  RetryUntilDone(path_, [&] {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrorCodeForErrno(errno);
    text.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
      ssize_t n = pread(fd_, text.data() + got, text.size() - got, static_cast<off_t>(got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorCodeForErrno(errno);
      }
      if (n == 0) break;  // shrank since fstat: what is there is the file
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return 0;
  });
  return text;
}

int DataFile::WriteWhole(std::int64_t offset, std::string_view bytes, std::size_t& done) {
  struct stat before {};
  if (fstat(fd_, &before) != 0) return ErrorCodeForErrno(errno);
  int code = WriteFrom(fd_, offset, bytes, done);
  if (code == 0) return 0;
  write_failed_ = true;
  // Whole or not at all: under our write lock nobody else wrote past the old
  // end, so what this write added there goes again and the retry starts
  // over. (Bytes it overwrote inside the file cannot come back.)
  if (done > 0 && lock_type_ == F_WRLCK && offset + static_cast<std::int64_t>(done) > before.st_size &&
      ftruncate(fd_, before.st_size) == 0) {
    done = 0;
  }
  return code;
}

std::size_t DataFile::ReadUpTo(std::int64_t offset, void* data, std::size_t size) {
  auto* out = static_cast<char*>(data);
  std::size_t got = 0;
  RetryUntilDone(path_, [&] {
    if (offset < 0) return error_code::kBadArgument;
    while (got < size) {
      ssize_t n = pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorCodeForErrno(errno);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return 0;
  });
  return got;
}

void DataFile::WriteAt(std::int64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  RetryUntilDone(path_, [&] {
    if (offset < 0) return error_code::kBadArgument;
    return WriteWhole(offset, bytes, done);
  });
}

void DataFile::Append(std::string_view bytes) {
  std::size_t done = 0;
  RetryUntilDone(path_, [&] {
    // The end is where the file ends now; a retry after a partial write
    // finds it moved on by exactly what was written.
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrorCodeForErrno(errno);
    return WriteWhole(st.st_size - static_cast<std::int64_t>(done), bytes, done);
  });
}

void DataFile::Truncate(std::int64_t size) {
  RetryUntilDone(path_, [&] {
    if (size < 0) return error_code::kBadArgument;
    return TruncateDescriptor(fd_, size);
  });
}

void DataFile::Sync() {
  RetryUntilDone(path_, [&] { return SyncDescriptor(fd_); });
}

bool DataFile::LockExclusive() {
  const bool kept = LockOrRaise(fd_, F_WRLCK, path_, true).kept;
  lock_type_ = F_WRLCK;
  return kept;
}

bool DataFile::TryLockRange(std::int64_t offset, std::int64_t length) {
  bool held = false;
  RetryUntilDone(path_, [&] {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    for (;;) {
      if (fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
        held = true;
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return 0;  // held elsewhere: an answer, not a failure
      return ErrorCodeForErrno(errno);
    }
  });
  return held;
}

void DataFile::Close() {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return;
  if (created_ && write_failed_) RemoveIfStillEmpty(fd, path_);
  CloseQuietly(fd);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void DeleteFile(const std::string& path) {
  BeginFileStep();
  const std::string target = TrustedPath(path);
  RetryUntilDone(FullPath(target), [&] {
    if (unlink(target.c_str()) == 0 || errno == ENOENT) return 0;
    return ErrorCodeForErrno(errno, target);
  });
}

void SyncDirectoryOf(const std::string& path) { SyncDirectory(ParentDirectory(path)); }

void ReplaceFileContents(const std::string& path, std::string_view bytes, Share share) {
  BeginFileStep();
  const std::string target = TrustedPath(path);
  for (;;) {
    const int code = TryReplace(target, bytes);
    if (code == 0) return;
    if (code == error_code::kPermissionDenied) {
      // The directory may not be written (a BBS's text folder where the
      // door may write only its own files): the file itself may be.
      RewriteInPlace(target, bytes, share);
      return;
    }
    RaiseError(code, FullPath(target));
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open_line = false;  // characters seen since the last line end
  bool after_cr = false;
  for (char c : text) {
    if (c == '\0') continue;
    if (c == '\n' && after_cr) {
      after_cr = false;  // second half of CR LF
      continue;
    }
    after_cr = c == '\r';
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open_line = false;
      continue;
    }
    line.push_back(c);
    open_line = true;
  }
  if (open_line) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path, Share share) {
  DataFile file = DataFile::Open(path, OpenMode::kInput, share);
  std::string text = file.ReadAll();
  file.Close();
  return SplitLines(text);
}

}  // namespace krv
