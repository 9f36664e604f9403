cmake_minimum_required(VERSION 3.25)
# Removes the files an install wrote, as listed in its manifest, then the folders that held only
# them. Run as: cmake -DMANIFEST=<install_manifest.txt> -P Uninstall.cmake
# The manifest names the files under the prefix; the DESTDIR of the install, given again in the
# environment, goes in front of them, as it did for the install.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (no install from this build)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(listed ${installed})
  set(path "$ENV{DESTDIR}${listed}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    message(STATUS "Removed ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# A folder left empty goes too. Into a DESTDIR, so do its parents up to the DESTDIR, which
# is left as it was before the install; on the system itself only the program's own folders
# (share/vorn, share/doc/vorn), so that shared ones such as /usr/local/bin stay.
set(stop "$ENV{DESTDIR}")
string(REGEX REPLACE "/+$" "" stop "${stop}")
list(REMOVE_DUPLICATES folders)
foreach(folder ${folders})
  while(NOT folder STREQUAL stop AND NOT folder STREQUAL "/" AND IS_DIRECTORY "${folder}")
    if(stop STREQUAL "" AND NOT folder MATCHES "/vorn$")
      break()
    endif()
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
file(REMOVE "${MANIFEST}")
