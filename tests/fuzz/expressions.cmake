vorn_fuzz_target(expression SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_expression.cpp LIBS vorn_expressions SECONDS 10)
