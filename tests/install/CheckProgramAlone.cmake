# Configures SOURCE afresh in WORK/build with VANTREL_BUILD_TESTS=OFF while GoogleTest and Qt
# Test cannot be found, builds everything that configuration holds, installs it into
# WORK/prefix and reads the installed program's ELF headers for the hardening.
#   SOURCE  the source tree      GENERATOR, COMPILER  those of the build that runs the test
#   WORK    a scratch folder     READELF              the readelf to use

# run(<what> <command>...): runs the command; its output is the failure's message.
function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
run("Configuring the program alone"
    ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/build" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${COMPILER}" -DVANTREL_BUILD_TESTS=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
    -DQt6Test_DIR=/nonexistent)
run("Building the program alone" ${CMAKE_COMMAND} --build "${WORK}/build" -j ${jobs})
run("Installing the program" ${CMAKE_COMMAND} --install "${WORK}/build" --prefix "${WORK}/prefix")
set(program "${WORK}/prefix/bin/Vantrel")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "The install put no program at ${program}")
endif()

# expect(<what> <readelf option> <regex>): readelf's answer for the program must match.
set(missing "")
function(expect what option regex)
  execute_process(COMMAND ${READELF} -W ${option} "${program}" OUTPUT_VARIABLE output
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT output MATCHES "${regex}")
    list(APPEND missing "${what} (readelf ${option})")
    set(missing "${missing}" PARENT_SCOPE)
  endif()
endfunction()
expect("a position-independent executable" -h "Type:[ ]+DYN")
expect("a position-independent executable" -d "FLAGS_1[^\n]*PIE")
expect("relocations bound at start" -d "FLAGS[^\n]*BIND_NOW|FLAGS_1[^\n]*NOW")
expect("relocations read-only after start" -l "GNU_RELRO")
expect("the stack protector" --dyn-syms "UND __stack_chk_fail(@|\n)")
expect("a checked call of _FORTIFY_SOURCE" --dyn-syms "UND __[a-z0-9_]+_chk(@|\n)")
if(NOT missing STREQUAL "")
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "${program} lacks:\n  ${lines}")
endif()
