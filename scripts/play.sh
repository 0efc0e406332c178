#!/usr/bin/env bash
# Builds the door and plays a local game as the sysop, in a door directory
# that keeps its scores between runs.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/deps.sh
. "$repo/scripts/deps.sh"

ensure_packages cmake ninja-build g++ pkg-config libncurses-dev

build="$repo/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Playing needs none of the test libraries; scripts/test.sh turns them on.
  cmake -S "$repo" -B "$build" -G Ninja -DVL_BUILD_TESTS=OFF
fi
cmake --build "$build" --target vexalorn

play_dir="${XDG_STATE_HOME:-$HOME/.local/state}/vexalorn-local"
mkdir -p "$play_dir"
cp "$repo"/door_dir/VEXALORN.HPS "$repo"/door_dir/VEXALORN.ANS "$repo"/door_dir/VEXALORN.ASC "$play_dir"/
# A configuration changed there (hands per day, extra days) is kept.
[ -e "$play_dir/VEXALORN.CFG" ] || cp "$repo/door_dir/VEXALORN.CFG" "$play_dir/"

cd "$play_dir"
exec "$build/vexalorn" VEXALORN.CFG LOCAL
