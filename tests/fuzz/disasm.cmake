# The x86 decoder and the instruction text on arbitrary 16-byte buffers, modes and options, and
# a run of 64-bit code alone.
vorn_fuzz_target(decoder SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_decoder.cpp LIBS vorn_disasm SECONDS 10)
vorn_fuzz_target(decoder64 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_decoder.cpp LIBS vorn_disasm SECONDS 10)
target_compile_definitions(fuzz_decoder64 PRIVATE FUZZ_MODE_BITS=64)
