// Files shared between door nodes.
//
// Sharing modes map to open-file-description record locks on the whole file
// (a read lock for a shared open, a write lock for deny-write and exclusive
// opens), so another node's open, or any program's fcntl lock, meets a
// sharing conflict: error 70, raised through the error hook and retried when
// the hook returns. Every failure is raised as the door's numeric code
// (53 not found, 76 path not found, 64 bad name, 70 denied, 57 I/O, 61 disk
// full, 62 past end of file) with the file's full path (FailedPath()); the
// failed step runs again whenever the hook returns. Each open, replacement
// and deletion is a new file step: the sharing conflicts counted for the
// hook (SharingConflictsInARow) start again from none.
//
// Symbolic links: a file the door may write (every open but kInput, a
// replacement, a deletion) is reached through a link only when the link is
// owned by the door's user or root; anyone else's link could aim the door's
// writes at any file its user may write, so it is refused (64). Files that
// are only read follow links as they always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "krv_lib/platform/wait.h"

namespace krv {

enum class OpenMode {
  kInput,   // read; the file must exist
  kOutput,  // write; created, emptied
  kAppend,  // write at the end; created when missing
  kRandom,  // read and write; created when missing
};

enum class Share {
  kPlain,      // no sharing asked: read lock to read, write lock to write
  kShared,     // others may open too: read lock
  kDenyWrite,  // others may read: write lock
  kExclusive,  // nobody else: write lock
  kRanges,     // no lock on the whole file: its user locks ranges of it (TryLockRange)
};

class DataFile {
 public:
  DataFile() = default;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;
  ~DataFile();  // closes

  // Opens (retrying through the error hook until it succeeds or the hook
  // ends the program).
  static DataFile Open(const std::string& path, OpenMode mode, Share share);

  bool IsOpen() const { return fd_ >= 0; }
  // Full path of the file as opened (after any trusted link).
  const std::string& path() const { return path_; }
  std::int64_t Size();
  // Reads exactly `size` bytes at `offset`; past the end raises 62.
  void ReadAt(std::int64_t offset, void* data, std::size_t size);
  std::string ReadAll();
  // Reads up to `size` bytes at `offset`; fewer only where the file ends
  // (0 at or past its end), so a file that shrinks meanwhile is no error.
  std::size_t ReadUpTo(std::int64_t offset, void* data, std::size_t size);
  // Writes all bytes at `offset` (one pwrite; a short write is retried).
  // Under a write lock a failed write never leaves a torn tail: whatever it
  // added past the old end is cut off again before the error is raised, and
  // the retry writes the bytes whole.
  void WriteAt(std::int64_t offset, std::string_view bytes);
  void Append(std::string_view bytes);
  // Cuts the file to `size` bytes (or pads it with zeros).
  void Truncate(std::int64_t size);
  // Waits until what was written is on the disk (survives a power cut).
  void Sync();
  // Turns the lock into a write lock (for search-then-append): a conflict is
  // raised as 70 and retried. On a conflict the read lock is let go (two
  // readers that both upgrade would otherwise wait for each other for ever),
  // so another node may have written meanwhile: false then, and whatever was
  // read under the read lock must be read again.
  bool LockExclusive();
  // Write lock on `length` bytes from `offset` of a file opened with
  // Share::kRanges, without waiting: false while another open file holds a
  // lock on any of them. It lasts until the file is closed or the process
  // ends, however it ends.
  bool TryLockRange(std::int64_t offset, std::int64_t length);
  // Closes. A file this handle created and could not write anything into
  // is removed again, so a failed report never leaves an empty file.
  void Close();
  int fd() const { return fd_; }

 private:
  DataFile(int fd, std::string path, short lock_type, bool created)
      : fd_(fd), path_(std::move(path)), lock_type_(lock_type), created_(created) {}
  // Writes `bytes` from `done` on at `offset + done`; see WriteAt.
  int WriteWhole(std::int64_t offset, std::string_view bytes, std::size_t& done);
  int fd_ = -1;
  std::string path_;
  short lock_type_ = 0;
  bool created_ = false;       // this open made the file
  bool write_failed_ = false;
};

// For the error hook after a sharing conflict: waits at most `seconds` for
// the file whose conflict is being raised, waking the moment its holder lets
// go; the lock is then ours, so the retried step takes it at once and cannot
// lose it to another node meanwhile. A 70 that is no lock's (a file the door
// may not open) just waits. Ends early for a hang-up when `watch_hangup`.
WaitEnd WaitForSharedFile(double seconds, bool watch_hangup);

bool FileExists(const std::string& path);
// Removes a file (the target of a trusted link); a missing file is not an
// error.
void DeleteFile(const std::string& path);
// Puts the directory holding `path` on the disk, so a file made, renamed or
// deleted there stays so after a power cut. Best effort: a file system whose
// directories cannot be synced has nothing more to give.
void SyncDirectoryOf(const std::string& path);
// Writes a whole file through an unnamed temporary file in the target's
// directory and a rename, so readers never see half of it and a kill leaves
// nothing behind (temporary files a killed writer left are cleared on the
// way). A trusted link is followed to its target and stays a link. Where the
// target's directory may not be written, the file is rewritten in place,
// opened with `share`.
void ReplaceFileContents(const std::string& path, std::string_view bytes, Share share);

// Where the door writes for `path`: the path itself, or the end of a chain
// of trusted links (raises 64 for a link of anyone else's).
std::string TrustedPath(const std::string& path);
// The name (through any links) still leads to the file behind `fd`: it was
// neither deleted nor replaced since that was opened.
bool NamesFile(const std::string& path, int fd);
// `path` as a message names it for the sysop: absolute (from the current
// directory), without "." and ".." steps. The name itself is kept as it is,
// so a directory joined to a name without "/" shows as the door used it.
std::string FullPath(const std::string& path);

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line
// (files written on Linux have LF only); NUL bytes are dropped. A final line
// without an end counts as a line.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a text file whole into lines (see SplitLines).
std::vector<std::string> ReadTextLines(const std::string& path, Share share);

// Error code for an errno value, as the door's error hook expects.
int ErrorCodeForErrno(int err);
// The same for a failure on `path`: a missing file in a missing directory is
// "path not found" (76), not "file not found" (53).
int ErrorCodeForErrno(int err, const std::string& path);

}  // namespace krv
