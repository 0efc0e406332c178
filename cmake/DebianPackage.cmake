# The Debian package of what `cmake --install` installs, under /usr:
#   cmake --build build --target package      (or: cd build && cpack)
# makes build/vexalorn_<version>_<arch>.deb. Its library dependencies are
# read from the programs themselves (dpkg-shlibdeps, from dpkg-dev). It has
# no maintainer scripts: door directories are the sysop's and stay as they
# are when the package is removed.

# One version for the door's title and the package: the door's own.
file(STRINGS ${CMAKE_SOURCE_DIR}/vexalorn/identity.h vl_version_line REGEX "kIdentity\{.*\"v[0-9.]+\"")
string(REGEX REPLACE ".*\"v([0-9.]+)\".*" "\\1" VL_VERSION "${vl_version_line}")
if(NOT VL_VERSION)
  message(FATAL_ERROR "No version found in vexalorn/identity.h")
endif()

set(VL_PACKAGE_MAINTAINER "Vexa-Lorn maintainers <maintainers@users.noreply.c-seed-dbca5ba1.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexalorn)
set(CPACK_PACKAGE_VERSION ${VL_VERSION})
set(CPACK_PACKAGE_CONTACT "${VL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "once-a-day tree-solitaire door game for BBS systems")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vexa-Lorn is a door: a game a bulletin board system runs for its callers.
Each caller plays a few hands of tree solitaire a day; scores run for a
calendar month, with champions, a score card and score bulletins for the BBS.
The package holds the door, its set-up program, the sysop monitor that
watches and helps a caller on any node, the vexalorn-newnode helper that
prepares a door directory, sample files, manual pages and the sysop guide.")
include(CPack)
