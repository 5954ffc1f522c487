# Run after a test executable is built (cmake -P): lists its tests and writes a ctest file
# that runs them in shards, several tests per process, instead of one process per test.
# Starting a sanitized process and its leak check at exit cost about a second each, far
# more than most tests themselves.
#
# gtest deals the tests of a shard round-robin over the whole list (GTEST_TOTAL_SHARDS,
# GTEST_SHARD_INDEX), so the slow tests of one suite spread over the shards.
#
# Input variables: EXECUTABLE, NAME, CTEST_FILE, TESTS_PER_SHARD, TIMEOUT, WORKING_DIRECTORY.

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# Test names are the indented lines; disabled tests do not run and are not counted.
# Tests named RealTime... measure speech or timing against the wall clock: they run in a
# ctest entry of their own that runs alone (RUN_SERIAL), as a loaded machine starves them.
string(REGEX MATCHALL "\n  [^\n]+" names "\n${listing}")
set(count 0)
set(real_time 0)
foreach(line IN LISTS names)
  if(line MATCHES "^\n  DISABLED_")
  elseif(line MATCHES "^\n  RealTime")
    math(EXPR real_time "${real_time} + 1")
  else()
    math(EXPR count "${count} + 1")
  endif()
endforeach()

math(EXPR shards "(${count} + ${TESTS_PER_SHARD} - 1) / ${TESTS_PER_SHARD}")
if(shards LESS 1)
  set(shards 1)
endif()

set(script "")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(test "${NAME}[${number}/${shards}]")
  string(APPEND script
    "add_test([==[${test}]==] [==[${EXECUTABLE}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES\n"
    "  WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
    "  TIMEOUT ${TIMEOUT}\n"
    "  ENVIRONMENT \"GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};GTEST_FILTER=-*.RealTime*\")\n")
endforeach()
if(real_time GREATER 0)
  set(test "${NAME}[real-time]")
  string(APPEND script
    "add_test([==[${test}]==] [==[${EXECUTABLE}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES\n"
    "  WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
    "  TIMEOUT ${TIMEOUT}\n"
    "  RUN_SERIAL TRUE\n"
    "  ENVIRONMENT \"GTEST_FILTER=*.RealTime*\")\n")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
