cmake_minimum_required(VERSION 3.25)
# Writes the header that gives the programs their version: the project's version, and the
# commit it was built from when the sources are a git checkout. Run at every build as
#   cmake -DVERSION=<x.y.z> -DSOURCE_DIR=<src> -DOUTPUT=<header> -P WriteVersion.cmake
# The header is rewritten only when its text changes, so an unchanged tree rebuilds nothing.
set(described "")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} describe --always --dirty --tags
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(described "")
  endif()
endif()
set(full "${VERSION}")
if(described)
  set(full "${VERSION} (git ${described})")
endif()
set(text "// Made by the build from the project's version; not kept in the repository.
#pragma once

#include <string_view>

namespace vorn {
inline constexpr std::string_view program_version = \"${full}\";
}  // namespace vorn
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
