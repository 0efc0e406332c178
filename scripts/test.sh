#!/usr/bin/env bash
# Builds everything and runs the whole test suite; then, as CI does, the same
# suite built with AddressSanitizer and UndefinedBehaviorSanitizer, and every
# fuzz target for a bounded time. Each stage has its own build directory
# (build/, build-sanitize/, build-fuzz/); a failed stage does not stop the
# others. Every stage builds with warnings as errors (VL_WERROR). Exits
# non-zero when any stage failed.
#   scripts/test.sh           everything
#   scripts/test.sh --quick   the plain suite only
# VL_FUZZ_SECONDS sets how long each fuzz target runs (default 25).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/deps.sh
. "$repo/scripts/deps.sh"

quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

ensure_packages cmake ninja-build g++ pkg-config libncurses-dev \
  libgtest-dev libgmock-dev libvterm-dev faketime

failed=()

# Builds the tests in build directory $1 (further arguments go to cmake) and
# runs them with CTest.
suite() {
  local build=$1
  shift
  cmake -S "$repo" -B "$build" -G Ninja -DVL_BUILD_TESTS=ON -DVL_WERROR=ON "$@" &&
    cmake --build "$build" &&
    (cd "$build" && ctest --output-on-failure -j2)
}

# The suite under the sanitizers, built with clang (GCC's UBSan beside ASan
# ignores log_path). The doors the end-to-end tests start are instrumented
# too and report into one folder, so a finding anywhere fails the stage even
# where the test itself would not notice.
sanitized_suite() {
  ensure_packages clang libclang-rt-dev
  local build="$repo/build-sanitize"
  local reports="$build/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  local status=0
  # libfaketime is preloaded ahead of the ASan runtime in the end-to-end
  # tests; that order is harmless here, so ASan must not refuse to start.
  ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:halt_on_error=1:log_path=$reports/asan" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
    suite "$build" -DCMAKE_CXX_COMPILER=clang++ -DVL_SANITIZE=address,undefined || status=$?
  if [ -n "$(ls -A "$reports")" ]; then
    echo "Sanitizer reports:" >&2
    for report in "$reports"/*; do
      echo "==> $report" >&2
      cat "$report" >&2
    done
    status=1
  fi
  return "$status"
}

fuzz() {
  ensure_packages clang libclang-rt-dev
  local build="$repo/build-fuzz"
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVL_BUILD_TESTS=OFF \
    -DVL_BUILD_FUZZERS=ON -DVL_WERROR=ON &&
    cmake --build "$build" --target fuzzers &&
    "$repo/tests/fuzz/run.sh" "$build" "${VL_FUZZ_SECONDS:-25}"
}

stage() {
  local name=$1
  shift
  echo "=== $name" >&2
  local start=$SECONDS
  "$@" || failed+=("$name")
  echo "=== $name: $((SECONDS - start)) s" >&2
}

stage "tests" suite "$repo/build"
if ! $quick; then
  stage "tests under ASan and UBSan" sanitized_suite
  stage "fuzz targets" fuzz
fi

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
