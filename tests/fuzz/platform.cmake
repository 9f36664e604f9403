# The terminal key decoder on arbitrary bytes, cut into arbitrary reads.
vorn_fuzz_target(platform SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/platform_key_decoder_fuzz.cpp LIBS vorn_platform SECONDS 10)
