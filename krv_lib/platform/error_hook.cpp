#include "krv_lib/platform/error_hook.h"

#include <utility>

namespace krv {
namespace {
ErrorHook& Hook() {
  static ErrorHook hook;
  return hook;
}

std::string& Path() {
  static std::string path;
  return path;
}

int g_conflicts_in_a_row = 0;

void RaiseThrough(const ErrorHook& hook, int code) {
  if (hook) {
    hook(code);
    return;
  }
  throw UnhandledError{code};
}
}  // namespace

void InstallErrorHook(ErrorHook hook) { Hook() = std::move(hook); }

void RaiseError(int code) { RaiseError(code, std::string()); }

void RaiseError(int code, const std::string& path) {
  Path() = path;
  if (code == error_code::kPermissionDenied) ++g_conflicts_in_a_row;
  RaiseThrough(Hook(), code);
}

ScopedErrorHook::ScopedErrorHook(ErrorHook hook) : outer_(std::exchange(Hook(), std::move(hook))) {}

ScopedErrorHook::~ScopedErrorHook() { Hook() = std::move(outer_); }

void ScopedErrorHook::PassOn(int code) const { RaiseThrough(outer_, code); }

const std::string& FailedPath() { return Path(); }

int SharingConflictsInARow() { return g_conflicts_in_a_row; }

void BeginFileStep() { g_conflicts_in_a_row = 0; }

}  // namespace krv
