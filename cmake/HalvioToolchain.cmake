# How the compiler and linker are run: ccache, the linker, the amount of debug information.
#
# HALVIO_CCACHE (ON/OFF): compile through ccache when it is installed. Decided once per build
#   folder; the first configure takes it from the environment (CCACHE_DISABLE set: off), so a
#   later re-configure from another shell does not flip it and rebuild everything.
# HALVIO_LINKER (AUTO, lld, mold, gold, bfd, DEFAULT): AUTO takes lld, else mold, when the
#   compiler accepts it; both link this project's programs several times faster than GNU ld.
# HALVIO_DEBUG_INFO (FULL, LINES): FULL keeps what the build type gives (-g for
#   RelWithDebInfo); LINES (-g1) keeps function names and line tables for backtraces and
#   valgrind reports, and costs far less to assemble and link. scripts/run-tests.sh uses LINES.

find_program(CCACHE_PROGRAM ccache)
if(NOT DEFINED HALVIO_CCACHE)
  set(default ON)
  if(DEFINED ENV{CCACHE_DISABLE} AND NOT "$ENV{CCACHE_DISABLE}" MATCHES "^(0|false|no|)$")
    set(default OFF)
  endif()
  set(HALVIO_CCACHE ${default} CACHE BOOL "Compile through ccache when it is installed")
endif()
set(HALVIO_CCACHE_LAUNCHER FALSE)
if(CCACHE_PROGRAM AND HALVIO_CCACHE)
  # Paths below the source root are hashed relative to it, so a fresh clone in another folder
  # (CI, a second work tree) reuses the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
  set(HALVIO_CCACHE_LAUNCHER TRUE)
endif()

set(HALVIO_LINKER AUTO CACHE STRING "Linker the compiler runs (AUTO, lld, mold, gold, bfd, DEFAULT)")
set_property(CACHE HALVIO_LINKER PROPERTY STRINGS AUTO lld mold gold bfd DEFAULT)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
  include(CheckLinkerFlag)
  set(candidates ${HALVIO_LINKER})
  if(HALVIO_LINKER STREQUAL "AUTO")
    set(candidates lld mold)
  elseif(HALVIO_LINKER STREQUAL "DEFAULT")
    set(candidates "")
  endif()
  foreach(linker IN LISTS candidates)
    check_linker_flag(CXX -fuse-ld=${linker} HALVIO_LINKER_${linker}_WORKS)
    if(HALVIO_LINKER_${linker}_WORKS)
      add_link_options(-fuse-ld=${linker})
      message(STATUS "Linker: ${linker}")
      break()
    elseif(NOT HALVIO_LINKER STREQUAL "AUTO")
      message(FATAL_ERROR "HALVIO_LINKER=${linker}: the compiler cannot link with it")
    endif()
  endforeach()
endif()

set(HALVIO_DEBUG_INFO FULL CACHE STRING "Debug information (FULL: as the build type says, LINES: -g1)")
set_property(CACHE HALVIO_DEBUG_INFO PROPERTY STRINGS FULL LINES)
if(HALVIO_DEBUG_INFO STREQUAL "LINES" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Comes after the build type's -g on the command line, and the last -g level counts.
  add_compile_options(-g1)
endif()
