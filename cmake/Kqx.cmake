# Helpers shared by every folder's CMakeLists.txt.

set(KQX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(KQX_SANITIZE STREQUAL "thread")
  # Data races and lock-order inversions; scripts/tsan builds the tests of the threaded
  # libraries this way in a folder of their own.
  if(KQX_FUZZ)
    message(FATAL_ERROR "KQX_SANITIZE=thread does not go with KQX_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(KQX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links the large sanitized test programs several times faster than the default linker.
find_program(KQX_LLD ld.lld)
if(KQX_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_link_options(-fuse-ld=lld)
endif()

if(KQX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KQX_FUZZ needs clang")
  endif()
endif()

# The libraries whose parsers the fuzzers exercise; they are built with the coverage that
# guides the fuzzers (the fuzz executables add -fsanitize=fuzzer themselves). Everything
# else, the tests included, is built without it, which keeps builds and tests faster.
set(KQX_FUZZED_LIBRARIES platform_base im_engine)

# kqx_fuzz_coverage(SOURCES ...): the same coverage for single files of another library.
function(kqx_fuzz_coverage)
  if(KQX_FUZZ)
    set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# kqx_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library per folder; the folder's parent of the source root is on the include path,
# so headers are included as "platform/base/RunLoop.h", "im/engine/...".
function(kqx_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KQX_WARNINGS})
  if(KQX_FUZZ AND name IN_LIST KQX_FUZZED_LIBRARIES)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# How many tests share one process of a sharded test executable (see KqxTestShards.cmake).
set(KQX_TESTS_PER_SHARD 12 CACHE STRING "Tests per process when a test executable runs in shards")

# kqx_tests(NAME SOURCES ... LIBS ... [ISOLATED]): one test executable per library target.
# Its tests run in shards of several tests per process; the per-test fixture resets every
# process-wide registry, hook and singleton. ISOLATED runs each test in a process of its own,
# for an executable whose state cannot be reset between tests.
function(kqx_tests name)
  cmake_parse_arguments(ARG "ISOLATED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KQX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock kqx_test_main)
  if(ARG_ISOLATED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
    return()
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_shards.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "EXECUTABLE=$<TARGET_FILE:${name}>"
      -D "NAME=${name}"
      -D "CTEST_FILE=${ctest_file}"
      -D "TESTS_PER_SHARD=${KQX_TESTS_PER_SHARD}"
      -D "TIMEOUT=900"
      -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
      -P "${PROJECT_SOURCE_DIR}/cmake/KqxTestShards.cmake"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# kqx_fuzzer(NAME SOURCES ... LIBS ...)
function(kqx_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
