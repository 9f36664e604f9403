# The tables of PE images (imports and exports) read from arbitrary bytes laid in a PE32 or PE32+
# image whose data directories point into them.
vorn_fuzz_target(pe_tables SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pe_tables.cpp LIBS vorn_exe SECONDS 10)
