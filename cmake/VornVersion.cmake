# The generated header `vorn_version.h` with `program_version`, refreshed at every build.
set(vorn_generated_dir ${CMAKE_BINARY_DIR}/generated)
add_custom_target(vorn_version_header
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUTPUT=${vorn_generated_dir}/vorn_version.h -P ${PROJECT_SOURCE_DIR}/cmake/WriteVersion.cmake
  BYPRODUCTS ${vorn_generated_dir}/vorn_version.h
  COMMENT "Version header")
# vorn_uses_version(TARGET): the target includes vorn_version.h.
function(vorn_uses_version target)
  add_dependencies(${target} vorn_version_header)
  target_include_directories(${target} PRIVATE ${vorn_generated_dir})
endfunction()
