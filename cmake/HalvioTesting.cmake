# halvio_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One Qt Test executable and one ctest entry, run offscreen with quiet debug categories.
# Every test program starts in a new, empty home of its own (tests/support/environment), so it
# passes however often it runs and whether ctest or a person starts it.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

# Test code (the test programs, their fixtures and support libraries; tests/CMakeLists.txt) is
# compiled at -O1 in the optimised build types: a test source spends most of its compile time in
# instantiating and optimising the Qt and project templates it uses, and -O1 takes about a sixth
# less time than -O2 there, while -O0 takes longer (every inline function is then emitted). The
# code under test keeps the build type's level. It comes after the build type's -O2 on the command
# line, and the last -O counts.
set(HALVIO_TEST_OPTIMIZATION "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(HALVIO_TEST_OPTIMIZATION "$<$<NOT:$<CONFIG:Debug>>:-O1>")
endif()

include(HalvioPrecompiledHeaders)

# The environment is compiled once and its object linked into every test program (an object
# library, not a static one: nothing refers to it, its work is done by a static object).
add_library(HalvioTestEnvironment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/environment/testenvironment.cpp)
target_include_directories(HalvioTestEnvironment PUBLIC ${CMAKE_SOURCE_DIR}/tests/support/environment)
target_link_libraries(HalvioTestEnvironment PUBLIC Qt5::Core)
set_target_properties(HalvioTestEnvironment PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_compile_options(HalvioTestEnvironment PRIVATE ${HALVIO_TEST_OPTIMIZATION})

# Longer default waits for QTRY_VERIFY/QTRY_COMPARE (tests/support/environment/testwaits.h),
# read before each test source's first line. With the tests' precompiled header that header
# brings them instead: a file read ahead of it would make the compiler ignore the precompiled one.
set(HALVIO_TEST_WAITS_HEADER ${CMAKE_SOURCE_DIR}/tests/support/environment/testwaits.h)
set(HALVIO_TEST_WAITS_OPTION
  "$<IF:$<CXX_COMPILER_ID:MSVC>,/FI${HALVIO_TEST_WAITS_HEADER},-include${HALVIO_TEST_WAITS_HEADER}>")

# halvio_test_waits(<target>): the longer waits for a test program or test fixture library
# that does not use the precompiled header.
function(halvio_test_waits target)
  target_compile_options(${target} PRIVATE ${HALVIO_TEST_WAITS_OPTION})
endfunction()

function(halvio_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  # Gui, Widgets and Network for every test: Qt Test's headers depend on which of them are
  # there, and one precompiled header serves all tests (HalvioPrecompiledHeaders.cmake).
  target_link_libraries(${name} PRIVATE HalvioTestEnvironment Qt5::Test Qt5::Widgets Qt5::Network ${T_LIBS})
  if(HALVIO_TEST_PCH)
    halvio_test_precompiled_header(${name})
  else()
    halvio_test_waits(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=halvio.*.debug=false")
  # The long tests start first (tests/CMakeLists.txt).
  if(DEFINED HALVIO_TEST_COST_${name})
    set_tests_properties(${name} PROPERTIES COST ${HALVIO_TEST_COST_${name}})
  endif()
endfunction()
