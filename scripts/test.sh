#!/usr/bin/env bash
# Builds everything and runs the whole test suite; exits with ctest's code.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/deps.sh
. "$repo/scripts/deps.sh"

ensure_packages cmake ninja-build g++ pkg-config libncurses-dev \
  libgtest-dev libgmock-dev libvterm-dev faketime

build="$repo/build"
cmake -S "$repo" -B "$build" -G Ninja -DVL_BUILD_TESTS=ON
cmake --build "$build"

cd "$build"
status=0
ctest --output-on-failure -j2 || status=$?
exit "$status"
