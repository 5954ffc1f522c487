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
  # The test programs and the page renderer stand in for GLib's locks to show the checker what
  # they order (platform/base/glib-locks): exported, the libraries' calls reach them.
  foreach(glib_lock g_mutex_lock g_mutex_trylock g_mutex_unlock g_cond_wait g_cond_wait_until)
    add_link_options("LINKER:--export-dynamic-symbol=${glib_lock}")
  endforeach()
elseif(KQX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Debug information. Line tables are all that sanitizer reports need to name a file and
# line, and cost far less to produce than full information; a debugger wants "full".
set(KQX_DEBUG_INFO "" CACHE STRING
  "Debug information: full or lines; empty gives lines with the sanitizers, else the build type's own")
set(kqx_debug_info "${KQX_DEBUG_INFO}")
if(kqx_debug_info STREQUAL "" AND KQX_SANITIZE)
  set(kqx_debug_info lines)
endif()
if(kqx_debug_info STREQUAL "lines")
  # Given after the build type's -g, so it wins; GCC's nearest is -g1.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options($<$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>:-gline-tables-only>)
  else()
    add_compile_options($<$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>:-g1>)
  endif()
elseif(NOT kqx_debug_info STREQUAL "" AND NOT kqx_debug_info STREQUAL "full")
  message(FATAL_ERROR "KQX_DEBUG_INFO is full, lines or empty, not ${KQX_DEBUG_INFO}")
endif()

# Unity builds: each target compiles its sources in batches of about KQX_UNITY_BATCH files,
# one compiler run per batch, so the standard library, the JSON library and the test
# framework are parsed and their templates instantiated once per batch instead of once per
# file. File-local names (anonymous namespaces, statics, file-scope using-directives and
# macros) must therefore be unique within a target; scripts/unity-check compiles every target
# as a single batch to prove it. kqx_unity_batches() below writes the batches.
option(KQX_UNITY "Compile each target's sources in batches (unity build)" ON)
set(KQX_UNITY_BATCH 16 CACHE STRING "Sources per unity batch; 0 puts a whole target in one")

# A static library's sources compile without waiting for the libraries it uses to be
# archived: only generated sources order them. More of the build runs in parallel.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# -ftime-trace beside every object, for tools/build/build_costs.py traces.
option(KQX_TIME_TRACE "Write clang's time traces beside the objects" OFF)
if(KQX_TIME_TRACE)
  add_compile_options(-ftime-trace)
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

# The batches of one target: source files of the checkout that need nothing of their own
# (no per-file definitions or options) are spread evenly over ceil(n / KQX_UNITY_BATCH)
# files that include them by their path in the checkout. Written by us rather than by
# CMake's UNITY_BUILD, whose batches include absolute paths: those differ between checkouts,
# and the compiler cache could then never reuse a batch compiled in another folder (CI's
# fresh clone).
function(kqx_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_checkout)
    if(NOT in_checkout)
      continue()
    endif()
    set(own_settings FALSE)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                     SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY)
      get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
      if(value AND NOT value STREQUAL "NOTFOUND")
        set(own_settings TRUE)
      endif()
    endforeach()
    if(NOT own_settings)
      list(APPEND batchable "${path}")
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(size ${KQX_UNITY_BATCH})
  if(size LESS_EQUAL 0 OR size GREATER count)
    set(size ${count})
  endif()
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  set(written "")
  set(taken 0)
  math(EXPR last "${batches} - 1")
  foreach(batch RANGE ${last})
    # Evenly: batch i takes the sources up to (i + 1) * count / batches.
    math(EXPR upto "(${batch} + 1) * ${count} / ${batches}")
    set(content "// Generated by cmake/Kqx.cmake: one compiler run for these sources.\n")
    while(taken LESS upto)
      list(GET batchable ${taken} path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative)
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR taken "${taken} + 1")
    endwhile()
    set(file "${binary_dir}/unity/${target}_${batch}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${content}")
    list(APPEND written "${file}")
  endforeach()
  set_source_files_properties(${batchable} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${written})
  # The batches find their sources from the checkout's root.
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# Every target of the directory and the directories below it.
function(kqx_unity_batches directory)
  if(NOT KQX_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    kqx_unity_target(${target})
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    kqx_unity_batches("${subdirectory}")
  endforeach()
endfunction()

# kqx_check_subsystem_order(LIB...): the app's libraries in subsystem order, earliest first. A
# library that links one named after it stops the configuration: a subsystem reaches a later
# one's screens by scene name and the kit's small interfaces, never by linking it. Checking each
# library's own links covers the chains through them.
function(kqx_check_subsystem_order)
  set(later ${ARGN})
  foreach(lib IN LISTS ARGN)
    list(REMOVE_ITEM later ${lib})
    if(TARGET ${lib})
      get_target_property(links ${lib} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(link IN_LIST later)
          message(FATAL_ERROR "${lib} links ${link}, a later subsystem's library: open its screens by name instead")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# Whether target links lib, directly or through the libraries it links.
function(kqx_links_transitively target lib result)
  set(seen "")
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo current)
    # A library named plainly (no target of the build) is found by its name too.
    if(current STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        list(APPEND todo ${link})
      endforeach()
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# kqx_check_no_page_engine(TARGET...): none of these (the app, the web view's library) links the
# page engine or its parser and layout libraries, directly or through the libraries it links: a
# page is parsed, laid out and painted in the page renderer alone (tests/app checks the built
# executable too).
function(kqx_check_no_page_engine)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    foreach(engine platform_page_engine litehtml litehtml-static gumbo)
      kqx_links_transitively(${target} ${engine} links_engine)
      if(links_engine)
        message(FATAL_ERROR "${target} links ${engine}: only the page renderer links the page engine")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every program that links the web view finds the page renderer beside its own executable: a
# link to it in each folder of such programs, made once per folder, and built before them.
function(kqx_page_renderer_beside_executables directory)
  if(NOT TARGET kqx-page-renderer)
    return()
  endif()
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE" OR target STREQUAL "kqx-page-renderer")
      continue()
    endif()
    kqx_links_transitively(${target} platform_ui links_web_view)
    if(NOT links_web_view)
      continue()
    endif()
    get_target_property(folder ${target} BINARY_DIR)
    string(MD5 key "${folder}")
    set(link_target kqx_page_renderer_beside_${key})
    if(NOT TARGET ${link_target})
      add_custom_command(OUTPUT "${folder}/kqx-page-renderer"
        COMMAND "${CMAKE_COMMAND}" -E create_symlink "$<TARGET_FILE:kqx-page-renderer>"
                "${folder}/kqx-page-renderer"
        DEPENDS kqx-page-renderer
        VERBATIM)
      add_custom_target(${link_target} DEPENDS "${folder}/kqx-page-renderer")
    endif()
    add_dependencies(${target} ${link_target})
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    kqx_page_renderer_beside_executables("${subdirectory}")
  endforeach()
endfunction()
