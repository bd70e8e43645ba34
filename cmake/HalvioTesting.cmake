# halvio_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One Qt Test executable and one ctest entry, run offscreen with quiet debug categories.
# Every test program starts in a new, empty home of its own (tests/support/environment), so it
# passes however often it runs and whether ctest or a person starts it.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
set(HALVIO_TEST_ENVIRONMENT_SOURCE ${CMAKE_SOURCE_DIR}/tests/support/environment/testenvironment.cpp)

function(halvio_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES} ${HALVIO_TEST_ENVIRONMENT_SOURCE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/environment)
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=halvio.*.debug=false")
endfunction()
