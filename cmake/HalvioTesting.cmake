# halvio_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One Qt Test executable and one ctest entry, run offscreen with quiet debug categories.
# Every test program starts in a new, empty home of its own (tests/support/environment), so it
# passes however often it runs and whether ctest or a person starts it.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

# Test code (the test programs, their fixtures and support libraries; tests/CMakeLists.txt) is
# compiled without optimisation (-O0) in every build type: a test source spends most of its
# compile time in instantiating and optimising the Qt and project templates it uses: at -O0, alone
# on a quiet core, it takes about a third less time than at -O1 (in a two-core build about 8 %
# less: there much of it is the system's time for the compiler's memory). The tests wait on the
# code under test, which keeps the build type's level. The tests' precompiled header is built
# at the same level: gcc ignores a precompiled header made at another one (__OPTIMIZE__ differs).
# It comes after the build type's -O2 on the command line, and the last -O counts.
set(HALVIO_TEST_OPTIMIZATION "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(HALVIO_TEST_OPTIMIZATION "$<$<NOT:$<CONFIG:Debug>>:-O0>")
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

# moc for a test program. A test class is declared in its own source, which includes
# "<source name>.moc". CMake's AUTOMOC step for it costs about as much again as moc itself: a
# CMake process per test that scans the sources, runs the compiler for its predefined macros,
# writes a dependency file, and an empty moc collection to compile. So a test whose only moc input
# is such a source runs moc straight from a build rule instead: with the target's include folders
# and definitions, the compiler's predefined macros (written once when configuring, from the
# command AUTOMOC uses) and moc's own dependency file. The output is the same as AUTOMOC's. A test
# with anything else for moc (a header with Q_OBJECT, a source that includes a moc_ file, a
# product source compiled into it) keeps AUTOMOC, as do generators without dependency files.
if(POLICY CMP0116)
  cmake_policy(SET CMP0116 NEW)
endif()
set(_halvio_moc_predefs "")
if(TARGET Qt5::moc AND CMAKE_CXX_COMPILER_PREDEFINES_COMMAND AND CMAKE_VERSION VERSION_GREATER_EQUAL 3.20
   AND CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND}
                  OUTPUT_VARIABLE _halvio_predefs RESULT_VARIABLE _halvio_predefs_result ERROR_QUIET)
  if(_halvio_predefs_result EQUAL 0)
    set(_halvio_moc_predefs ${CMAKE_BINARY_DIR}/CMakeFiles/halvio_moc_predefs.h)
    halvio_write_if_changed(${_halvio_moc_predefs} "${_halvio_predefs}")
  endif()
endif()

# _halvio_test_moc(<target> <sources>): moc rules for the target's sources, and AUTOMOC off;
# nothing when the target needs AUTOMOC or has nothing for moc.
function(_halvio_test_moc target sources)
  if(NOT _halvio_moc_predefs)
    return()
  endif()
  set(macros "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
  set(inputs "")
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${path})
      return()
    endif()
    get_filename_component(base ${path} NAME_WE)
    get_filename_component(folder ${path} DIRECTORY)
    file(STRINGS ${path} moc_macro REGEX "${macros}|moc_" LIMIT_COUNT 1)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      if(moc_macro)
        return()
      endif()
      continue()
    endif()
    # AUTOMOC would also look at the source's own header.
    foreach(ext h hpp hxx)
      if(EXISTS ${folder}/${base}.${ext})
        file(STRINGS ${folder}/${base}.${ext} header_macro REGEX "${macros}" LIMIT_COUNT 1)
        if(header_macro)
          return()
        endif()
      endif()
    endforeach()
    if(moc_macro)
      file(STRINGS ${path} moc_include REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${base}\\.moc[\">]" LIMIT_COUNT 1)
      if(NOT moc_include OR moc_macro MATCHES "moc_")
        return()
      endif()
      list(APPEND inputs ${path})
    endif()
  endforeach()

  # Nothing for moc yet: AUTOMOC stays, so a class added to the source later needs no new configure.
  if(NOT inputs)
    return()
  endif()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(params_dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
  set(config "")
  if(CMAKE_CONFIGURATION_TYPES)
    set(config ".$<CONFIG>")
  endif()
  set(includes "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>>")
  if(CMAKE_INCLUDE_CURRENT_DIR)
    set(includes "${CMAKE_CURRENT_BINARY_DIR};${CMAKE_CURRENT_SOURCE_DIR};${includes}")
  endif()
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(outputs "")
  foreach(path IN LISTS inputs)
    get_filename_component(base ${path} NAME_WE)
    set(output ${dir}/${base}.moc)
    set(params ${params_dir}/${base}.moc${config}.params)
    # One argument a line; moc reads them from the file (@file), so no command line grows long.
    file(GENERATE OUTPUT ${params} CONTENT
"$<$<BOOL:${defines}>:-D$<JOIN:${defines},\n-D>\n>$<$<BOOL:${includes}>:-I$<JOIN:${includes},\n-I>\n>--include
${_halvio_moc_predefs}
--output-dep-file
--dep-file-path
${output}.d
-o
${output}
${path}
")
    add_custom_command(OUTPUT ${output}
      COMMAND Qt5::moc @${params}
      DEPENDS ${path} ${params} ${_halvio_moc_predefs} Qt5::moc
      DEPFILE ${output}.d
      COMMENT "Running moc on ${base}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  target_sources(${target} PRIVATE ${outputs})
  # A compile option, not an include folder of the target: moc, given the folder, would read its
  # own output through the source's #include and list it among its own dependencies. (This path
  # is taken with gcc and clang only: they have the predefined-macros command.)
  target_compile_options(${target} PRIVATE -I${dir})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
endfunction()

# FUNCTIONS: the program's test functions, each run by a ctest test of its own (NAME_FUNCTION),
# so that the long functions of one program run side by side; without it, one test runs them all.
function(halvio_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;FUNCTIONS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  _halvio_test_moc(${name} "${T_SOURCES}")
  # Gui, Widgets and Network for every test: Qt Test's headers depend on which of them are
  # there, and one precompiled header serves all tests (HalvioPrecompiledHeaders.cmake).
  target_link_libraries(${name} PRIVATE HalvioTestEnvironment Qt5::Test Qt5::Widgets Qt5::Network ${T_LIBS})
  if(HALVIO_TEST_PCH)
    halvio_test_precompiled_header(${name})
  else()
    halvio_test_waits(${name})
  endif()
  set(tests)
  if(T_FUNCTIONS)
    foreach(function ${T_FUNCTIONS})
      add_test(NAME ${name}_${function} COMMAND ${name} ${function})
      list(APPEND tests ${name}_${function})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  endif()
  foreach(test ${tests})
    set_tests_properties(${test} PROPERTIES
      LABELS "${T_LABEL}"
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=halvio.*.debug=false")
    # The long tests start first (tests/CMakeLists.txt).
    if(DEFINED HALVIO_TEST_COST_${test})
      set_tests_properties(${test} PROPERTIES COST ${HALVIO_TEST_COST_${test}})
    endif()
  endforeach()
endfunction()

# One test function of a test program (target) once more under valgrind, where valgrind is
# installed: any invalid memory access fails it. Qt's regular-expression JIT is switched off;
# valgrind cannot follow JIT-generated code. Under valgrind a function runs many times slower,
# on a busy machine for minutes: Qt Test's own limit per function (5 minutes unless
# QTEST_FUNCTION_TIMEOUT says otherwise) would end it with a fatal error before ctest's limit,
# so the function may take all of ctest's time.
function(halvio_add_valgrind_test name)
  cmake_parse_arguments(T "" "TARGET;FUNCTION;LABEL;COST" "" ${ARGN})
  find_program(VALGRIND_PROGRAM valgrind)
  if(NOT VALGRIND_PROGRAM OR NOT TARGET ${T_TARGET})
    return()
  endif()
  set(timeout 600)
  math(EXPR function_timeout_ms "${timeout} * 1000")
  add_test(NAME ${name}
           COMMAND ${VALGRIND_PROGRAM} --error-exitcode=3 --leak-check=no -q
                   $<TARGET_FILE:${T_TARGET}> ${T_FUNCTION})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL};valgrind"
    TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0;QT_LOGGING_RULES=halvio.*.debug=false;QTEST_FUNCTION_TIMEOUT=${function_timeout_ms}")
  if(T_COST)
    set_tests_properties(${name} PROPERTIES COST ${T_COST})
  endif()
endfunction()

# Tests that time a module's steps or replies within short response time-outs, and the tests that
# run a whole simulator session (threads worth about a core): one of them at a time, beside the
# other tests, which mostly wait on the simulator and on timers (a two-core test run used about a
# third of its processors' time).
# Run alone instead (RUN_SERIAL), they ended every test run one after another on idle processors.
function(halvio_test_one_at_a_time)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_LOCK halvio_one_at_a_time)
endfunction()
