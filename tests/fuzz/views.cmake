# The Text view's UTF-8 rows on arbitrary bytes, line lengths and movements.
vorn_fuzz_target(text_rows SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_rows.cpp LIBS vorn_views SECONDS 10)
