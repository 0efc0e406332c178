# Include views keep the layers apart at compile time. Every library sees
# the repository through a folder of its own in the build tree that holds
# links to its own source folders only:
#   build/include-views/krv_terminal/krv_lib/terminal -> krv_lib/terminal
# The folders of the layers beneath come with the libraries it links, so
# `#include "krv_lib/door/..."` from the terminal layer is a missing file,
# not a quiet dependency upwards.
#
# vl_include_view(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
# <folder> is relative to the repository, e.g. krv_lib/platform; with
# AS <name> after it, the link is called <name> (a folder of tests/ seen as
# support/door, say).
function(vl_include_view target scope)
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  set(folders ${ARGN})
  while(folders)
    list(POP_FRONT folders folder)
    set(name ${folder})
    if(folders)
      list(GET folders 0 next)
      if(next STREQUAL "AS")
        list(POP_FRONT folders as name)
      endif()
    endif()
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "vl_include_view: no folder ${folder}")
    endif()
    get_filename_component(parent ${view}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${name} SYMBOLIC)
  endwhile()
  target_include_directories(${target} ${scope} ${view})
endfunction()
