# Qt's moc step of a target runs only when one of the files it already knows changes (its
# depfile); a header added to a globbed target in an existing build tree is not among them, so
# its moc file would never be made. halvio_autogen_follow_sources() keeps, for every AUTOMOC or
# AUTOUIC target of the project, a file listing the target's sources; when a re-configure (the
# globs notice new files) finds that list changed, it forgets the target's moc time stamp, so
# that moc looks at that target once more. An unchanged tree re-runs nothing.
# It also points every AUTOMOC target at the moc script below, where there is one.

function(_halvio_autogen_follow_target target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(autouic ${target} AUTOUIC)
  if(NOT automoc AND NOT autouic)
    return()
  endif()
  # moc through the script below, where there is one.
  if(automoc AND _halvio_moc_wrapper)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${_halvio_moc_wrapper})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(list_file ${binary_dir}/CMakeFiles/${target}.sources.txt)
  string(REPLACE ";" "\n" text "${sources}\n")
  halvio_write_if_changed(${list_file} "${text}" changed)
  if(changed)
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
      set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
    file(REMOVE ${autogen_dir}/timestamp)
  endif()
endfunction()

include(HalvioProjectTargets)

# moc reads every header it can find below the include folders it is given, to learn the macros
# and the Qt types in them. CMake gives it the target's folders and also the compiler's own ones
# (the C++ standard library and the C headers): nothing there matters to moc, and reading it is
# about 40 % of a moc run. On hosts with a POSIX shell, moc runs through a small script of the
# build folder that leaves exactly those folders out (the output is the same: checked for every
# header of the project).
set(_halvio_moc_wrapper "")
if(CMAKE_HOST_UNIX AND TARGET Qt5::moc AND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  get_target_property(_halvio_moc Qt5::moc IMPORTED_LOCATION)
  set(_halvio_skipped "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(NOT dir MATCHES "[\"$`\\]")
      list(APPEND _halvio_skipped "\"-I${dir}\"")
    endif()
  endforeach()
  if(_halvio_moc AND _halvio_skipped)
    list(JOIN _halvio_skipped "|" _halvio_patterns)
    set(_halvio_moc_wrapper ${CMAKE_BINARY_DIR}/halvio-moc)
    halvio_write_if_changed(${_halvio_moc_wrapper}
"#!/bin/sh
# moc without the compiler's own include folders (cmake/HalvioAutogen.cmake).
for arg do
  shift
  case \"$arg\" in
    ${_halvio_patterns}) ;;
    *) set -- \"$@\" \"$arg\" ;;
  esac
done
exec \"${_halvio_moc}\" \"$@\"
")
    file(CHMOD ${_halvio_moc_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()

function(halvio_autogen_follow_sources)
  halvio_project_targets(targets)
  foreach(target IN LISTS targets)
    _halvio_autogen_follow_target(${target})
  endforeach()
endfunction()
