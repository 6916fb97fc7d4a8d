# Layers by include path: a library hands its users one include root of its own in the
# build tree, which holds only a link named after the library's folder, so that
# "core/X.h" resolves for whoever links vantrel_core and for nobody else. No target
# hands out the project root.
#
#   vantrel_include_root(<target> <folder>)
#       links the whole folder;
#   vantrel_include_root(<target> <folder> LISTED_HEADERS_ONLY)
#       links only the headers among the target's sources, for a folder that also holds
#       another library's subfolder (platform/ and platform/ui/).
function(vantrel_include_root target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "LISTED_HEADERS_ONLY" "" "")
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  if(arg_LISTED_HEADERS_ONLY)
    # Start from an empty folder so that a header taken off the list is no longer reachable.
    file(GLOB stale_links "${root}/${folder}/*")
    if(stale_links)
      file(REMOVE ${stale_links})
    endif()
    file(MAKE_DIRECTORY "${root}/${folder}")
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.h$")
    foreach(header IN LISTS sources)
      get_filename_component(name "${header}" NAME)
      file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${root}/${folder}/${name}"
           SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
