#!/usr/bin/env bash
# The door as a sysop gets it: installs the build into a temporary prefix,
# checks the installed layout, prepares a door directory with the installed
# vexalorn-newnode, sets it up for a caller on stdin/stdout and has a caller
# play a hand there (install_visit).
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

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for f in bin/vexalorn bin/vl_setup bin/vl_monitor bin/vexalorn-newnode; do
  [ -x "$prefix/$f" ] || fail "$f not installed as a program"
done
for f in share/vexalorn/VEXALORN.CFG.sample share/vexalorn/VEXALORN.HPS \
  share/vexalorn/VEXALORN.ANS share/vexalorn/VEXALORN.ASC \
  share/man/man6/vexalorn.6 share/man/man6/vl_setup.6 share/man/man6/vl_monitor.6 \
  share/man/man6/vexalorn-newnode.6 \
  share/doc/vexalorn/sysop-guide.md share/doc/vexalorn/monitor.md; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done

"$prefix/bin/vexalorn-newnode" "$door" >/dev/null
for f in VEXALORN.CFG VEXALORN.HPS VEXALORN.ANS VEXALORN.ASC; do
  [ -f "$door/$f" ] || fail "vexalorn-newnode left no $f"
done
[ "$(readlink -f "$door/VL_SETUP.COM")" = "$(readlink -f "$prefix/bin/vl_setup")" ] ||
  fail "VL_SETUP.COM does not lead to the installed vl_setup"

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
