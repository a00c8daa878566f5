# Each case (or each suite) of a gtest binary as a test of its own, so that ctest
# runs them side by side. The cases are listed from the binary each time ctest
# starts: a case added to a source file needs no registration here.
#   glowchain_add_cases(<prefix> <target>
#     [PER case|suite]        one test a case (default) or a suite
#     [FILTER <gtest filter>] which cases of the binary
#     [WRAP <command...>]     what runs the binary, e.g. tests/with_xvfb.sh
#     [TIMEOUT s] [PROCESSORS n] [COST c] [LABELS ...] [ENVIRONMENT ...] [RESOURCE_LOCK ...]
#     [SLOW <regex...>])      cases that take minutes: started first (ctest runs
#                             the costliest first until it has timed a run of its own)
# The tests are named <prefix>.<Suite>.<Case> (or <prefix>.<Suite>).
set(GLOWCHAIN_LIST_CASES ${CMAKE_CURRENT_LIST_DIR}/list_cases.cmake)

function(glowchain_add_cases prefix target)
  cmake_parse_arguments(A "" "PER;FILTER;TIMEOUT;PROCESSORS;COST" "WRAP;LABELS;ENVIRONMENT;RESOURCE_LOCK;SLOW" ${ARGN})
  if(NOT A_PER)
    set(A_PER case)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_cases.cmake)
  set(content "")
  foreach(var PER FILTER TIMEOUT PROCESSORS COST WRAP LABELS ENVIRONMENT RESOURCE_LOCK SLOW)
    string(APPEND content "set(CASES_${var} [==[${A_${var}}]==])\n")
  endforeach()
  file(GENERATE OUTPUT ${script} CONTENT "set(CASES_PREFIX [==[${prefix}]==])
set(CASES_BINARY [==[$<TARGET_FILE:${target}>]==])
${content}include([==[${GLOWCHAIN_LIST_CASES}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
