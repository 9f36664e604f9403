# The x86 decoder and the instruction text on arbitrary 16-byte buffers, modes and options.
vorn_fuzz_target(decoder SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_decoder.cpp LIBS vorn_disasm SECONDS 10)
