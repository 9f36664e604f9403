# The ELF symbol reader over symbol, string, relocation and PLT sections laid on arbitrary bytes.
vorn_fuzz_target(elf_symbols SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_elf_symbols.cpp LIBS vorn_exe SECONDS 10)
