# The reader of a C++ name's demangled start on arbitrary and spliced names, checked against the runtime's demangler.
vorn_fuzz_target(demangled_start SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_demangled_start.cpp LIBS vorn_names SECONDS 10)
