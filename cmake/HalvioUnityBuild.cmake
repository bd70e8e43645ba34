# Unity builds: the sources of a library, plug-in or program are compiled a few at a time in one
# translation unit, so the Qt headers are parsed and their templates instantiated once per batch
# instead of once per file.
#
# HALVIO_UNITY_BUILD: ON, OFF, or AUTO (the default: ON unless ccache is in use). A batch file
#   names its sources by their paths in this checkout, so ccache could not share a batch between
#   two work trees, while it does share single files; with ccache a source's own object is the
#   cheaper one to keep. A clean build without ccache (CI) gains most.
# HALVIO_UNITY_BATCH: sources per batch (default 16).
#
# halvio_unity_build() runs once every target exists and sorts the sources itself, so a new
# folder or file needs no entry anywhere:
# - a file that keeps names to itself (an anonymous namespace, file-level `static`, its own
#   types, aliases or Q_GLOBAL_STATIC) never shares a batch with another file that defines one
#   of the same names at file level: each file goes into the first batch without them;
# - a file that defines or undefines a macro or says `using namespace` at file level is compiled
#   on its own, since that would reach into the files after it;
# - only the project's own sources below the source root take part (not uic or rcc output, not
#   the fuzz tree), and only targets with at least two of them; the target's moc collection
#   joins its smallest batch.
# A touched source rebuilds its batch only, inside its own target.

set(HALVIO_UNITY_BUILD AUTO CACHE STRING "Compile each target's sources a few at a time in one translation unit (ON, OFF, AUTO: on without ccache)")
set_property(CACHE HALVIO_UNITY_BUILD PROPERTY STRINGS AUTO ON OFF)
set(HALVIO_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")
include(HalvioProjectTargets)

# Names a file defines at file level without qualification (column 0, as the house style writes
# them); a class member's definition (Foo::bar) is qualified and does not count.
set(_halvio_unity_def_regex
  "^((static|inline|extern|constexpr|const|unsigned|signed|volatile) )*[A-Za-z_][A-Za-z0-9_:<>,*& ]* [*&]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*(=|\\(|\\[|\\{|;)")
set(_halvio_unity_type_regex "^(enum class|enum struct|enum|struct|class|union) ([A-Za-z_][A-Za-z0-9_]*)")
set(_halvio_unity_alias_regex "^(using|typedef) ([A-Za-z_][A-Za-z0-9_]*) *=")
set(_halvio_unity_global_regex "^Q_GLOBAL_STATIC[A-Z_]*\\([^,]+, *([A-Za-z_][A-Za-z0-9_]*)")
set(_halvio_unity_alone_regex "^[ \t]*(#[ \t]*(define|undef)|using[ \t]+namespace)")

# Sets <out> to the file's names, or to "ALONE" when it must be compiled on its own.
function(_halvio_unity_scan path out)
  file(STRINGS ${path} lines REGEX
    "${_halvio_unity_alone_regex}|^[A-Za-z_]|^Q_GLOBAL_STATIC")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${_halvio_unity_alone_regex}")
      set(${out} ALONE PARENT_SCOPE)
      return()
    elseif(line MATCHES "${_halvio_unity_type_regex}")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "${_halvio_unity_alias_regex}")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "${_halvio_unity_global_regex}")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "${_halvio_unity_def_regex}")
      set(name ${CMAKE_MATCH_3})
      if(NOT name MATCHES "^(return|else|delete|new|operator|namespace|template|public|private|protected)$")
        list(APPEND names ${name})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(_halvio_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(files "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    string(FIND "${path}" "${CMAKE_SOURCE_DIR}/" at)
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    if(at EQUAL 0 AND NOT in_build EQUAL 0 AND EXISTS ${path})
      list(APPEND files ${path})
    endif()
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()

  # Each file goes into the first batch that has room and none of its names (first fit).
  set(batches 0)
  set(grouped 0)
  foreach(path IN LISTS files)
    _halvio_unity_scan(${path} names)
    if(names STREQUAL "ALONE")
      continue()
    endif()
    set(chosen -1)
    set(index 0)
    while(index LESS batches)
      if(count_${index} LESS HALVIO_UNITY_BATCH)
        set(clash FALSE)
        foreach(name IN LISTS names)
          if(name IN_LIST names_${index})
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(chosen ${index})
          break()
        endif()
      endif()
      math(EXPR index "${index} + 1")
    endwhile()
    if(chosen EQUAL -1)
      set(chosen ${batches})
      set(count_${chosen} 0)
      set(names_${chosen} "")
      math(EXPR batches "${batches} + 1")
    endif()
    set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP "${target}_${chosen}")
    list(APPEND names_${chosen} ${names})
    math(EXPR count_${chosen} "${count_${chosen}} + 1")
    math(EXPR grouped "${grouped} + 1")
  endforeach()
  if(grouped GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # The target's moc collection (every moc file of its headers) joins its smallest batch
    # instead of being a translation unit of its own: the batch has already read the Qt headers
    # that the collection would read again.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set(smallest 0)
      set(index 1)
      while(index LESS batches)
        if(count_${index} LESS count_${smallest})
          set(smallest ${index})
        endif()
        math(EXPR index "${index} + 1")
      endwhile()
      get_target_property(binary_dir ${target} BINARY_DIR)
      get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
      if(NOT autogen_dir)
        set(autogen_dir ${binary_dir}/${target}_autogen)
      endif()
      # CMake keeps its own generated collection out of unity batches, so a small file of ours
      # includes it in the batch, and the collection itself is no longer compiled alone.
      set(wrapper ${binary_dir}/CMakeFiles/${target}_mocs_batch.cpp)
      halvio_write_if_changed(${wrapper}
        "// The moc collection of ${target}, compiled in one of its unity batches.\n#include \"${autogen_dir}/mocs_compilation.cpp\"\n")
      target_sources(${target} PRIVATE ${wrapper})
      set_source_files_properties(${wrapper} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "${target}_${smallest}" SKIP_AUTOGEN ON)
      set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endif()
endfunction()

function(halvio_unity_build)
  set(unity ${HALVIO_UNITY_BUILD})
  if(unity STREQUAL "AUTO")
    set(unity ON)
    if(HALVIO_CCACHE_LAUNCHER)
      set(unity OFF)
    endif()
  endif()
  if(unity AND HALVIO_UNITY_BATCH GREATER 1)
    halvio_project_targets(targets)
    foreach(target IN LISTS targets)
      _halvio_unity_target(${target})
    endforeach()
  endif()
endfunction()
