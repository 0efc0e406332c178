#!/usr/bin/env bash
# The door as a sysop gets it: installs the build into a temporary prefix,
# checks the installed layout, prepares a door directory with the installed
# vexalorn-newnode (and checks it keeps what a directory already holds), sets
# it up for a caller on stdin/stdout and has a caller play a hand there
# (install_visit).
#   install_check.sh CMAKE BUILD-DIR INSTALL-VISIT-PROGRAM
set -euo pipefail

cmake=$1 build=$2 visit=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vl-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
door="$work/node1"

fail() {
  echo "install_check: $*" >&2
  exit 1
}
# shellcheck source=tests/e2e/installed_files.sh
. "$(dirname "$0")/installed_files.sh"

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

expect_installed_files "$prefix" "" installed

"$prefix/bin/vexalorn-newnode" "$door" >/dev/null
for f in VEXALORN.CFG VEXALORN.HPS VEXALORN.ANS VEXALORN.ASC; do
  [ -f "$door/$f" ] || fail "vexalorn-newnode left no $f"
done
[ "$(readlink -f "$door/VL_SETUP.COM")" = "$(readlink -f "$prefix/bin/vl_setup")" ] ||
  fail "VL_SETUP.COM does not lead to the installed vl_setup"

# A directory that already holds a sysop's own files, one of them a link
# that leads nowhere: all are kept, and nothing is written through the link.
kept="$work/kept"
mkdir "$kept"
printf '#!/bin/sh\necho my own set-up\n' >"$kept/VL_SETUP.COM"
printf 'my configuration\r\n' >"$kept/VEXALORN.CFG"
ln -s "$work/nowhere" "$kept/VEXALORN.HPS"
"$prefix/bin/vexalorn-newnode" "$kept" >"$work/newnode.out"
[ "$(cat "$kept/VL_SETUP.COM")" = $'#!/bin/sh\necho my own set-up' ] || fail "vexalorn-newnode replaced VL_SETUP.COM"
[ "$(cat "$kept/VEXALORN.CFG")" = $'my configuration\r' ] || fail "vexalorn-newnode replaced VEXALORN.CFG"
[ "$(readlink "$kept/VEXALORN.HPS")" = "$work/nowhere" ] && [ ! -e "$work/nowhere" ] ||
  fail "vexalorn-newnode wrote through a link"
[ -f "$kept/VEXALORN.ANS" ] || fail "vexalorn-newnode left no VEXALORN.ANS beside kept files"
grep -qx 'Kept as they were: VEXALORN.HPS VEXALORN.CFG VL_SETUP.COM' "$work/newnode.out" ||
  fail "vexalorn-newnode did not name what it kept: $(cat "$work/newnode.out")"

# Configuration line N := VALUE, keeping the CR LF line ends.
set_line() {
  awk -v n="$1" -v value="$2" 'BEGIN { ORS = "\r\n" } { sub(/\r$/, "") } NR == n { $0 = value } { print }' \
    "$door/VEXALORN.CFG" >"$work/cfg" && mv "$work/cfg" "$door/VEXALORN.CFG"
}
set_line 1 0    # the caller on the door's stdin/stdout
set_line 11 1   # one hand a day and no extra days: one hand ends the visit
set_line 12 0
[ "$(sed -n 5p "$door/VEXALORN.CFG")" = $'DOOR.SYS\r' ] || fail "sample configuration lost DOOR.SYS"

VL_INSTALLED_DOOR="$prefix/bin/vexalorn" VL_DOOR_DIR="$door" "$visit"
