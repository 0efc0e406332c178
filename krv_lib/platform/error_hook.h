// The one error hook every file, device and conversion failure reaches.
//
// A failing operation calls RaiseError(code) with one of the door's numeric
// codes and, when RaiseError returns, performs exactly the same operation
// again. The installed hook decides: return (retry, e.g. a sharing conflict
// between nodes) or end the process (it must not return then).
#pragma once

#include <functional>
#include <string>

namespace krv {

namespace error_code {
inline constexpr int kBadArgument = 5;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kPermissionDenied = 70;  // sharing conflict
inline constexpr int kPathNotFound = 76;
inline constexpr int kStartup = 255;  // bad command line or drop-file name
}  // namespace error_code

// Thrown by the default hook (no hook installed), so library code under test
// can observe which code an operation raised.
struct UnhandledError {
  int code;
};

using ErrorHook = std::function<void(int code)>;

// Installs the hook; an empty hook restores the default (throw UnhandledError).
void InstallErrorHook(ErrorHook hook);

// Puts `hook` in the installed one's place for as long as it lives, for a
// step whose failures are to be handled differently; PassOn hands a failure
// to the hook it replaced (or the default).
class ScopedErrorHook {
 public:
  explicit ScopedErrorHook(ErrorHook hook);
  ~ScopedErrorHook();
  ScopedErrorHook(const ScopedErrorHook&) = delete;
  ScopedErrorHook& operator=(const ScopedErrorHook&) = delete;
  void PassOn(int code) const;

 private:
  ErrorHook outer_;
};

// Reports a failure. Returns only when the hook asks for the operation to be
// tried again.
void RaiseError(int code);
// The same for a failure on the file at `path` (as the sysop should look for
// it: a full path), which the hook finds in FailedPath().
void RaiseError(int code, const std::string& path);
// The file whose operation raised the error now being handled; empty when
// the failure was no file's.
const std::string& FailedPath();

// Sharing conflicts (70) raised since the file step in hand began: how long
// one file has been held against the door, for the hook to give up on it.
// RaiseError counts them; the file layer begins a step, counting from none,
// with every open, replacement and deletion (files.h), so a conflict never
// counts against a later, unrelated file.
int SharingConflictsInARow();
// The file layer's: a file step begins.
void BeginFileStep();

// Runs `attempt` until it succeeds. `attempt` returns 0 on success or an error
// code; each failure goes through RaiseError, so the hook decides whether the
// same attempt is made again.
template <typename Attempt>
void RetryUntilDone(Attempt&& attempt) {
  for (;;) {
    int code = attempt();
    if (code == 0) return;
    RaiseError(code);
  }
}

// The same for an operation on the file at `path`.
template <typename Attempt>
void RetryUntilDone(const std::string& path, Attempt&& attempt) {
  for (;;) {
    int code = attempt();
    if (code == 0) return;
    RaiseError(code, path);
  }
}

}  // namespace krv
