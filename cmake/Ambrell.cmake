# ambrell_library(<target> [DIR <folder>] [EXCLUDE <files...>] LIBS <libs...>)
# One library per subsystem and layer. Sources are the .cpp/.h files directly in DIR (default:
# the current folder), less the EXCLUDE names.
function(ambrell_library target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _sources ${ARG_DIR}/${ex})
  endforeach()
  if(_sources)
    add_library(${target} STATIC ${_sources})
    # A library's files compiled a few to a unit: each shares the Qt headers' parsing, which is
    # most of a file's compile; half of a build's time before. File-scope names stay unique in a
    # library for it (tests/check_file_scope_names.sh).
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${AMBRELL_UNITY_BUILD})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# ambrell_test(<name> [PARTS <n>] SOURCES <files...> LIBS <libs...>)
# A QtTest executable registered with CTest; widgets render offscreen. PARTS registers a slow one
# as n tests <name>_1of<n>.. that each run a share of its rows (cmake/test-shard.sh), which CTest
# runs side by side.
# A hung test function is stopped and named by QtTest's own watchdog after QTEST_FUNCTION_TIMEOUT;
# the whole program gets much longer from CTest, as a slow or busy machine may need it.
function(ambrell_test name)
  cmake_parse_arguments(ARG "" "PARTS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ambrell_testsupport Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${AMBRELL_BIN_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    AMBRELL_TEST_RESOURCE_DIR="${AMBRELL_BIN_DIR}" AMBRELL_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(${name} ambrell_resources)
  # A test's own code only drives the code under test: -O1 runs it as fast and compiles it a sixth
  # faster. (The sanitized build is at -O1 throughout.)
  if(NOT AMBRELL_SANITIZE)
    target_compile_options(${name} PRIVATE -O1)
  endif()
  if(ARG_PARTS)
    set(_tests)
    foreach(_part RANGE 1 ${ARG_PARTS})
      set(_test ${name}_${_part}of${ARG_PARTS})
      add_test(NAME ${_test}
        COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/test-shard.sh ${_part} ${ARG_PARTS} $<TARGET_FILE:${name}>)
      list(APPEND _tests ${_test})
    endforeach()
    # A fresh build has no times of earlier runs: the slow parts start first, not last.
    set_tests_properties(${_tests} PROPERTIES COST 60)
  else()
    set(_tests ${name})
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${_tests} PROPERTIES
    ENVIRONMENT "${AMBRELL_TEST_ENVIRONMENT};QTEST_FUNCTION_TIMEOUT=${AMBRELL_TEST_FUNCTION_TIMEOUT}"
    TIMEOUT ${AMBRELL_TEST_TIMEOUT})
endfunction()

# ambrell_module(<target> <file name> SOURCES <files...> LIBS <libs...>)
# A part of the program loaded at its first use (platform/loadedmodule.h), built beside the
# program. Tests and benchmarks run from folders of their own below the program's; each gets a
# copy beside itself, as the program finds the module beside it.
function(ambrell_module target output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output}
    LIBRARY_OUTPUT_DIRECTORY ${AMBRELL_BIN_DIR})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${AMBRELL_BIN_DIR}/tests ${AMBRELL_BIN_DIR}/benchmarks
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${AMBRELL_BIN_DIR}/tests/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${AMBRELL_BIN_DIR}/benchmarks/)
endfunction()
