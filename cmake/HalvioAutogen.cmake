# Qt's moc step of a target runs only when one of the files it already knows changes (its
# depfile); a header added to a globbed target in an existing build tree is not among them, so
# its moc file would never be made. halvio_autogen_follow_sources() keeps, for every AUTOMOC or
# AUTOUIC target of the project, a file listing the target's sources; when a re-configure (the
# globs notice new files) finds that list changed, it forgets the target's moc time stamp, so
# that moc looks at that target once more. An unchanged tree re-runs nothing.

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

function(halvio_autogen_follow_sources)
  halvio_project_targets(targets)
  foreach(target IN LISTS targets)
    _halvio_autogen_follow_target(${target})
  endforeach()
endfunction()
