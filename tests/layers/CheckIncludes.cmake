# Refuses quoted includes that climb out of a library. The compiler looks for `#include "X"`
# beside the including file first, so "../wizard/WizardPage.h" in core/ reaches the wizard's
# header straight through the source tree, past every include root. An include found beside
# its file must stay inside the folder of that file's library.
# No include of a library's file may name "..": the compiler follows it through the links of
# the include roots (build/include/<library>/core is a link to core/, so "core/../wizard/X.h"
# is the source tree's wizard/X.h), which a check of the text cannot see.
#   ROOT      the source tree, whose library folders are resources/, platform/,
#             platform/ui/, core/ and wizard/ (platform/ui/ is a library of its own)
# Without PROBE every header and source of the libraries is checked, and any such include
# fails. With a probe, only that file is checked, as if it stood in ROOT/FOLDER:
#   PROBE     a file with one include           FOLDER  where it stands, relative to ROOT
#   EXPECT    REFUSED or ACCEPTED: what the check must say of it
set(library_folders resources platform platform/ui core wizard)

# <out> := the library folder (relative to ROOT) that holds `path`, or "" for none. The
# longest folder wins: platform/ui/Ui.h is platform/ui's, not platform's.
function(library_of path out)
  set(found "")
  set(found_length 0)
  foreach(folder IN LISTS library_folders)
    cmake_path(APPEND ROOT "${folder}" OUTPUT_VARIABLE prefix)
    cmake_path(IS_PREFIX prefix "${path}" NORMALIZE inside)
    string(LENGTH "${folder}" length)
    if(inside AND length GREATER found_length)
      set(found "${folder}")
      set(found_length ${length})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Appends to the list <out> one line for each include of `file` (checked as if it stood in
# `folder`, an absolute path) that names "..", or is found beside it and lies outside its
# library.
function(climbing_includes file folder out)
  library_of("${folder}/x" own)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(found ${${out}})
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\.|[^\">]*/\\.\\.)(/|[\">])")
      list(APPEND found "${file}: ${line} names \"..\", which may lead anywhere through a link")
      continue()
    endif()
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    cmake_path(APPEND folder "${included}" OUTPUT_VARIABLE beside)
    cmake_path(NORMAL_PATH beside)
    if(NOT EXISTS "${beside}")
      continue()
    endif()
    library_of("${beside}" reached)
    if(NOT reached STREQUAL own)
      if(own STREQUAL "")
        set(own "no library")
      endif()
      list(APPEND found "${file}: \"${included}\" climbs out of ${own}/ to ${beside}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

cmake_path(NORMAL_PATH ROOT)
set(refused "")
if(DEFINED PROBE)
  cmake_path(APPEND ROOT "${FOLDER}" OUTPUT_VARIABLE probe_folder)
  climbing_includes("${PROBE}" "${probe_folder}" refused)
  if(EXPECT STREQUAL "REFUSED" AND refused STREQUAL "")
    message(FATAL_ERROR "${PROBE} in ${FOLDER}/ was let through")
  elseif(EXPECT STREQUAL "ACCEPTED" AND NOT refused STREQUAL "")
    message(FATAL_ERROR "${PROBE} in ${FOLDER}/ was refused: ${refused}")
  endif()
  message(STATUS "${EXPECT}: ${refused}")
  return()
endif()

foreach(folder IN LISTS library_folders)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS sources)
    cmake_path(GET file PARENT_PATH parent)
    library_of("${file}" library)
    # Each file once, by its own library.
    if(library STREQUAL folder)
      climbing_includes("${file}" "${parent}" refused)
    endif()
  endforeach()
endforeach()
if(NOT refused STREQUAL "")
  list(JOIN refused "\n" lines)
  message(FATAL_ERROR "Includes that climb out of their library (include it as \"<folder>/X.h\" "
                      "through a library that links it):\n${lines}")
endif()
