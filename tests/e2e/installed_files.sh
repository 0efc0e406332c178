# shellcheck shell=bash
# Sourced by install_check.sh and package_check.sh, which define `fail`.

# Every file installed-files.txt lists is under ROOT (a name after "*" as a
# program). A failure names the file with PREFIX before it and "not WHERE"
# after it.
expect_installed_files() {
  local root=$1 prefix=$2 where=$3 f
  while read -r f; do
    case $f in
      '#'* | '') ;;
      '*'*) [ -x "$root/${f#\*}" ] || fail "$prefix${f#\*} not $where as a program" ;;
      *) [ -f "$root/$f" ] || fail "$prefix$f not $where" ;;
    esac
  done <"$(dirname "${BASH_SOURCE[0]}")/installed-files.txt"
}
