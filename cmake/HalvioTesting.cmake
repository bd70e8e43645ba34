# halvio_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One Qt Test executable and one ctest entry, run offscreen with quiet debug categories.
# Every test program starts in a new, empty home of its own (tests/support/environment), so it
# passes however often it runs and whether ctest or a person starts it.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
include(HalvioPrecompiledHeaders)

# The environment is compiled once and its object linked into every test program (an object
# library, not a static one: nothing refers to it, its work is done by a static object).
add_library(HalvioTestEnvironment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/environment/testenvironment.cpp)
target_include_directories(HalvioTestEnvironment PUBLIC ${CMAKE_SOURCE_DIR}/tests/support/environment)
target_link_libraries(HalvioTestEnvironment PUBLIC Qt5::Core)
set_target_properties(HalvioTestEnvironment PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

function(halvio_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  # Gui, Widgets and Network for every test: Qt Test's headers depend on which of them are
  # there, and one precompiled header serves all tests (HalvioPrecompiledHeaders.cmake).
  target_link_libraries(${name} PRIVATE HalvioTestEnvironment Qt5::Test Qt5::Widgets Qt5::Network ${T_LIBS})
  halvio_test_precompiled_header(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=halvio.*.debug=false")
endfunction()
