# halvio_project_targets(<out>): every target the project's folders define, below the source
# root, for helpers that run once all targets exist.
function(_halvio_project_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _halvio_project_targets_below(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(halvio_project_targets out)
  _halvio_project_targets_below(${CMAKE_SOURCE_DIR} found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
