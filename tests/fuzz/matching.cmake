vorn_fuzz_target(string_pattern SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_string_pattern.cpp LIBS vorn_matching SECONDS 10)
vorn_fuzz_target(pattern_search SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pattern_search.cpp LIBS vorn_matching SECONDS 10)
