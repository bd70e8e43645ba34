# One precompiled header for all test programs: Qt Test (and with it all of Qt Core) is parsed
# once per build instead of once per test (target_precompile_headers(... REUSE_FROM ...)).
# Measured (README, "Building"): a test's source compiles about a fifth faster with it. The
# libraries and plug-ins do not use one: their files include few Qt headers each, and a shared
# header costs each of them the templates it instantiates, which ate up what it saved.
#
# HALVIO_PRECOMPILED_HEADERS: ON, OFF, or AUTO (the default: ON unless ccache is in use). A
# precompiled header holds the build folder's paths, so ccache would miss on every test of a
# new build folder; with ccache the cache already saves what the header would.
set(HALVIO_PRECOMPILED_HEADERS AUTO CACHE STRING "Precompiled Qt Test header (ON, OFF, AUTO: on without ccache)")
set_property(CACHE HALVIO_PRECOMPILED_HEADERS PROPERTY STRINGS AUTO ON OFF)

set(HALVIO_TEST_PCH FALSE)
if(HALVIO_PRECOMPILED_HEADERS STREQUAL "AUTO")
  if(NOT HALVIO_CCACHE_LAUNCHER)
    set(HALVIO_TEST_PCH TRUE)
  endif()
elseif(HALVIO_PRECOMPILED_HEADERS)
  set(HALVIO_TEST_PCH TRUE)
endif()

if(HALVIO_TEST_PCH)
  # The owner: a tiny library that only builds the header. Qt Test's headers depend on which of
  # Gui, Widgets and Network are there, so the owner and every test link all three.
  set(_halvio_pch_source ${CMAKE_BINARY_DIR}/CMakeFiles/HalvioPchTest.cpp)
  halvio_write_if_changed(${_halvio_pch_source} "// Builds the tests' precompiled header.\n")
  add_library(HalvioPchTest STATIC EXCLUDE_FROM_ALL ${_halvio_pch_source})
  set_target_properties(HalvioPchTest PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(HalvioPchTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/halviopchtest.h)
  target_link_libraries(HalvioPchTest PRIVATE Qt5::Test Qt5::Widgets Qt5::Network)
  # Built with the tests' own optimisation level, as the tests that use it.
  target_compile_options(HalvioPchTest PRIVATE ${HALVIO_TEST_OPTIMIZATION})
endif()

# halvio_test_precompiled_header(<target>): called by halvio_add_test in the test's folder.
# Left out: the target's generated moc collection (for a test it is empty, and loading the
# header would cost more than the file), and a source that defines a macro before its first
# #include (it may be steering a Qt header, which the precompiled one would already have read).
function(halvio_test_precompiled_header target)
  if(NOT HALVIO_TEST_PCH)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(EXISTS ${path})
      file(STRINGS ${path} first REGEX "^[ \t]*#[ \t]*(include|define|undef)" LIMIT_COUNT 1)
      if(first MATCHES "#[ \t]*(define|undef)")
        # Without the precompiled header it needs the longer test waits of its own.
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${HALVIO_TEST_WAITS_OPTION})
      endif()
    endif()
  endforeach()
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_precompile_headers(${target} REUSE_FROM HalvioPchTest)
endfunction()
