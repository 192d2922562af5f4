# Shared helpers for the area folders.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(benchmark REQUIRED)

# Thread tests are built once more under ThreadSanitizer by ./test.
add_custom_target(thread_tests)

# kelvane_add_tests(<target> SOURCES <files...> LIBS <libs...> [THREADS])
# One GoogleTest executable for an area; THREADS also runs it under ThreadSanitizer.
function(kelvane_add_tests target)
  cmake_parse_arguments(ARG "THREADS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels unit)
  if(ARG_THREADS)
    # One label only: a list of labels does not survive test discovery.
    set(labels thread)
    add_dependencies(thread_tests ${target})
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    # Listing a sanitized program's cases can take seconds on a busy machine.
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${labels}")
endfunction()

# Every benchmark program; build them all with --target benchmarks.
add_custom_target(benchmarks)

# kelvane_add_benchmark(<target> SOURCES <files...> LIBS <libs...>)
function(kelvane_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(benchmarks ${target})
endfunction()
