#include "krv_lib/platform/error_hook.h"

#include <utility>

namespace krv {
namespace {
ErrorHook& Hook() {
  static ErrorHook hook;
  return hook;
}
}  // namespace

void InstallErrorHook(ErrorHook hook) { Hook() = std::move(hook); }

void RaiseError(int code) {
  if (Hook()) {
    Hook()(code);
    return;
  }
  throw UnhandledError{code};
}

}  // namespace krv
