#!/usr/bin/env bash
# The Debian package as a sysop installs it: builds it from this build with
# cpack and checks what it holds, what it declares and that it leaves the
# machine's other files (door directories above all) alone: everything under
# /usr, no maintainer scripts. Skipped (77) where the Debian tools are missing.
#   package_check.sh CPACK BUILD-DIR
set -euo pipefail

cpack=$1 build=$2
fail() {
  echo "package_check: $*" >&2
  exit 1
}
# shellcheck source=tests/e2e/installed_files.sh
. "$(dirname "$0")/installed_files.sh"
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "package_check: no $tool here (packages dpkg-dev and file); not checked"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vl-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$build" && "$cpack" -G DEB -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/vexalorn_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single vexalorn_*.deb: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = vexalorn ] || fail "package name $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' >"$work/depends"
for lib in libc6 libncursesw6 libstdc++6; do
  grep -qxF "$lib" "$work/depends" || fail "Depends lacks $lib: $depends"
done

# Nothing runs at install or removal time that could touch a door directory.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v -x -e '' -e control -e md5sums >"$work/scripts" &&
  fail "maintainer scripts: $(tr '\n' ' ' <"$work/scripts")"

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' >"$work/contents"
grep -v -e '^usr/' -e '^$' "$work/contents" >"$work/outside" && fail "files outside /usr: $(tr '\n' ' ' <"$work/outside")"
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
expect_installed_files "$work/root/usr" usr/ "in the package"

# The helper finds the set-up program and the samples where the package puts them.
"$work/root/usr/bin/vexalorn-newnode" "$work/node" >/dev/null
[ "$(readlink "$work/node/VL_SETUP.COM")" = "$work/root/usr/bin/vl_setup" ] ||
  fail "VL_SETUP.COM leads to $(readlink "$work/node/VL_SETUP.COM")"
echo "package_check: $(basename "$deb") depends on: $depends"
