# Builds one include probe and judges the outcome.
#   BUILD_DIR  the build folder        PROBE    the probe's target
#   EXPECT     BUILDS or MISSING       HEADERS  the headers it includes (one when MISSING)
# The compiler's messages in English, whatever the locale.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                        ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(EXPECT STREQUAL "BUILDS")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROBE} must build, including ${HEADERS}:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${PROBE} built: ${HEADERS} must not be reachable from this layer")
endif()
string(FIND "${output}" "${HEADERS}: No such file or directory" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROBE} failed, but not for want of ${HEADERS}:\n${output}")
endif()
