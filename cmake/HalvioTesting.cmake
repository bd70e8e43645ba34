# halvio_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One Qt Test executable and one ctest entry, run offscreen with quiet debug categories.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

function(halvio_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  # Each test gets its own settings and data folders, so no test touches the user's files and
  # parallel tests do not share state.
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/cache)
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=halvio.*.debug=false;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache")
endfunction()
