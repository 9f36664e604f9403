# Helpers that give every subsystem, tool and test suite the same shape.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# vorn_library(NAME [DEPENDS lib...]): a static library of all .cpp files in the calling folder.
function(vorn_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SYSTEM_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(vorn_${name} STATIC ${sources})
  target_link_libraries(vorn_${name} PUBLIC vorn_options ${ARG_DEPENDS} ${ARG_SYSTEM_LIBS})
endfunction()

# vorn_test(NAME LIBS lib...): one GoogleTest program of all .cpp files in the calling folder,
# registered with CTest as one test.
function(vorn_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(vorn_tests_${name} ${sources})
  target_link_libraries(vorn_tests_${name} PRIVATE ${ARG_LIBS} vorn_test_support GTest::gtest GTest::gtest_main
                        GTest::gmock)
  add_dependencies(vorn_tests_${name} vorn_data)
  add_test(NAME ${name} COMMAND vorn_tests_${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                        "VORN_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR};VORN_STATE=off;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
endfunction()

# vorn_fuzz_target(NAME SOURCE file LIBS lib... [SECONDS n]): a libFuzzer program run briefly by CTest.
function(vorn_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS" "LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 10)
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS} vorn_options)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz_${name} COMMAND fuzz_${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=4096)
endfunction()
