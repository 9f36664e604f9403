# Executable detection and the address operations on arbitrary files and PE header skeletons.
vorn_fuzz_target(exe SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_exe.cpp LIBS vorn_exe SECONDS 10)
