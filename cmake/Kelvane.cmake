# Shared helpers for the area folders.
enable_testing()
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Thread tests are built once more under ThreadSanitizer by ./test.
add_custom_target(thread_tests)
# Every test program with what its cases run or read (declared by each program's
# add_dependencies) and the benchmark programs: what ./test builds, leaving out the tools no test
# uses.
add_custom_target(test_programs)

# A precompiled header is refused where -pthread differs from when it was made (most targets
# get it from a threaded library), so every C++ source compiles with it: under libstdc++ it
# changes no code.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-pthread>)

# GoogleTest and GoogleMock are parsed once for every test program: each test source
# starts from this precompiled header. GCC takes it only where the macros it looked at
# are defined alike; SDL's flags define _REENTRANT (a no-op for glibc under C++), so
# every test source defines it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kelvane_test_pch.cpp CONTENT "")
add_library(kelvane_test_pch STATIC ${CMAKE_BINARY_DIR}/kelvane_test_pch.cpp)
target_link_libraries(kelvane_test_pch PRIVATE GTest::gtest GTest::gmock)
target_compile_definitions(kelvane_test_pch PRIVATE _REENTRANT)
target_precompile_headers(kelvane_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

# In the sanitizer builds ./test makes, test sources leave out their line tables (an eighth of
# compiling them) and, under AddressSanitizer, UndefinedBehaviorSanitizer's null, alignment and
# dynamic-type checks (a sixth). A failed assertion still names its file and line, a report's
# frames in a test still name their function, and AddressSanitizer still stops a null dereference
# in a test, with its stack; the game's and the libraries' own code keeps its lines and every
# check. A plain build, or -DCMAKE_CXX_FLAGS_DEBUG=-g, keeps the tests' lines for the debugger.
set(KELVANE_TEST_COMPILE_OPTIONS "")
if(KELVANE_SANITIZER AND CMAKE_CXX_FLAGS_DEBUG STREQUAL "-g1")
  list(APPEND KELVANE_TEST_COMPILE_OPTIONS -g0)
endif()
if(KELVANE_SANITIZER STREQUAL "address")
  list(APPEND KELVANE_TEST_COMPILE_OPTIONS -fno-sanitize=null,alignment,vptr)
endif()
target_compile_options(kelvane_test_pch PRIVATE ${KELVANE_TEST_COMPILE_OPTIONS})

# Compiles a target's sources from that header, as every test source does.
function(kelvane_use_test_pch target)
  target_compile_definitions(${target} PRIVATE _REENTRANT)
  target_compile_options(${target} PRIVATE ${KELVANE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM kelvane_test_pch)
endfunction()

# The standard headers are a quarter of a library unit's compile time: every static library's
# C++ sources start from one precompiled header of them (kelvane_use_library_pch, run once the
# whole tree is read). Libraries built with other code-generation flags (position-independent
# modules, fuzzer coverage) keep parsing the headers themselves.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kelvane_library_pch.cpp CONTENT "")
add_library(kelvane_library_pch STATIC ${CMAKE_BINARY_DIR}/kelvane_library_pch.cpp)
target_precompile_headers(kelvane_library_pch PRIVATE
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <unordered_set> <utility> <variant> <vector>)

# kelvane_add_test_library(<target> STATIC|OBJECT SOURCES <files...> LIBS <libs...>)
# GoogleTest helpers that several test programs share (fixtures, environments), compiled
# once. OBJECT where nothing calls a source and it works by being there (a GoogleTest
# environment registered at start-up): a static library would leave it out. Helpers
# without GoogleTest are plain static libraries.
function(kelvane_add_test_library target kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} ${kind} ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
  kelvane_use_test_pch(${target})
endfunction()

# kelvane_add_tests(<target> SOURCES <files...> LIBS <libs...> [THREADS] [SHARDS <n>] [COST <s>])
# One GoogleTest executable for an area. ctest runs it as one process through
# cmake/run-test-program, so that its cases share what the program sets up once (a GL
# context, a server); a failed, crashed or hung case is named and the others still run.
# SHARDS n splits a long program into n processes that ctest runs side by side (test names
# <target>/1 to <target>/n). THREADS also runs it under ThreadSanitizer. A source listed as
# `ALONE <file>` compiles on its own instead of in a unit with the others. APART runs each
# case in a process of its own, for cases that need state only a fresh process has. COST, about
# the program's seconds in CI, makes a clean build's ctest start it early instead of last.
function(kelvane_add_tests target)
  cmake_parse_arguments(ARG "THREADS;APART" "SHARDS;COST" "SOURCES;LIBS" ${ARGN})
  set(sources)
  set(alone)
  set(next_alone OFF)
  foreach(source IN LISTS ARG_SOURCES)
    if(source STREQUAL "ALONE")
      set(next_alone ON)
      continue()
    endif()
    list(APPEND sources ${source})
    if(next_alone)
      list(APPEND alone ${source})
      set(next_alone OFF)
    endif()
  endforeach()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kelvane_use_test_pch(${target})
  # The sources compile in units like every target's (top-level CMakeLists.txt), so the code
  # GoogleTest generates is compiled once a unit rather than once a file.
  if(alone)
    set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  # Included into a unit, a test file looks like a header to GCC, which then warns about
  # every fixture of an anonymous namespace that a test derives from.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  add_dependencies(test_programs ${target})
  set(label unit)
  if(ARG_THREADS)
    set(label thread)
    add_dependencies(thread_tests ${target})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target})
    if(ARG_SHARDS GREATER 1)
      math(EXPR number "${shard} + 1")
      set(name ${target}/${number})
    endif()
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test-program $<TARGET_FILE:${target}> ${shard} ${ARG_SHARDS}
        $<$<BOOL:${ARG_APART}>:apart>
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    # cmake/run-test-program stops a program that has gone quiet; ctest's own limit (25 minutes
    # by default) would stop a long one that is still working on a slow machine. Without the
    # shell's display, as in CI: a test that needs one starts its own Xvfb, and the games and web
    # views the others start stay off the desktop.
    set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 10800
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
    if(ARG_COST)
      set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
    endif()
  endforeach()
endfunction()

# Every benchmark program; build them all with --target benchmarks. ./test builds them too and
# runs each once over on its smallest inputs, so that one which no longer builds, aborts or skips
# with an error fails the run.
add_custom_target(benchmarks)

# A Google Benchmark executable.
function(kelvane_benchmark_executable program)
  add_executable(${program})
  target_link_libraries(${program} PRIVATE benchmark::benchmark benchmark::benchmark_main)
  # In the sanitized builds a benchmark only runs once over as a test: linked without line tables
  # (a fifth of the link), a report still names each frame's function. An optimised build keeps
  # them for the profiler.
  if(KELVANE_SANITIZER)
    target_link_options(${program} PRIVATE -Wl,--strip-debug)
  endif()
  add_dependencies(benchmarks ${program})
  add_dependencies(test_programs ${program})
endfunction()

# kelvane_benchmark_program(<program>)
# A Google Benchmark program holding the benchmarks added IN it: linking the game once per
# benchmark was most of their build's time and disk. Its test benchmark/<program>/cases checks
# that each case the program lists belongs to exactly one of its benchmarks, so that none goes
# unrun.
function(kelvane_benchmark_program program)
  kelvane_benchmark_executable(${program})
  add_test(NAME benchmark/${program}/cases
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-benchmark-program $<TARGET_FILE:${program}>
      "--owners=$<TARGET_PROPERTY:${program},KELVANE_BENCHMARK_FILTERS>"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(benchmark/${program}/cases PROPERTIES LABELS benchmark)
endfunction()

# kelvane_add_benchmark(<name> SOURCES <files...> LIBS <libs...> [IN <program>] [COST <s>])
# The benchmarks of <files> (one file, most often), named <name>. IN puts them into a shared
# program (an object library <name> that the program links), else they make a program <name> of
# their own. Either way <name> takes the benchmark's own compile definitions and dependencies,
# and the test benchmark/<name> (label benchmark) runs its cases once over, in a process of
# their own as they were written for, through cmake/run-benchmark-program. In a shared program
# its cases are those whose names start with a name its files register (BENCHMARK(name),
# BENCHMARK_TEMPLATE(name, ...), ->Name("name...")). COST, about the test's seconds in CI, starts
# a long one early.
function(kelvane_add_benchmark name)
  cmake_parse_arguments(ARG "" "IN;COST" "SOURCES;LIBS" ${ARGN})
  set(only)
  if(ARG_IN)
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    # The program links the libraries itself: an object library among them (a test environment
    # that registers itself) reaches a program only through a direct link.
    target_link_libraries(${ARG_IN} PRIVATE ${name} ${ARG_LIBS})
    set(program ${ARG_IN})
    set(names)
    foreach(source IN LISTS ARG_SOURCES)
      file(STRINGS ${source} lines REGEX "(BENCHMARK|Name)")
      foreach(line IN LISTS lines)
        string(REGEX MATCHALL "(BENCHMARK(_TEMPLATE)?|->Name)\\(\"?[A-Za-z_][A-Za-z0-9_]*" found "${line}")
        foreach(match IN LISTS found)
          string(REGEX REPLACE "^.*\\(\"?" "" registered "${match}")
          list(APPEND names ${registered})
        endforeach()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(JOIN names "|" names)
    set(filter "^(${names})([/<]|$)")
    set_property(TARGET ${program} APPEND PROPERTY KELVANE_BENCHMARK_FILTERS "${name}=${filter}")
    set(only "--benchmark_filter=${filter}")
  else()
    kelvane_benchmark_executable(${name})
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set(program ${name})
  endif()
  # A benchmark parses most of its compile time away in headers, as a library unit does, and in
  # the sanitized builds it compiles as a test source does (see KELVANE_TEST_COMPILE_OPTIONS).
  target_precompile_headers(${name} REUSE_FROM kelvane_library_pch)
  target_compile_options(${name} PRIVATE ${KELVANE_TEST_COMPILE_OPTIONS})
  add_test(NAME benchmark/${name}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-benchmark-program $<TARGET_FILE:${program}> --benchmark_min_time=0 ${only}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # Without the shell's display, as in CI.
  set_tests_properties(benchmark/${name} PROPERTIES LABELS benchmark ENVIRONMENT KELVANE_BENCHMARK_QUICK=1
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:" TIMEOUT 1800)
  if(ARG_COST)
    set_tests_properties(benchmark/${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# kelvane_module_for(<library> <module>)
# The library loads the module (a MODULE library built into bin/) on first use, from beside the
# executable: every program that links the library, directly or not, gets the module built and
# a link to it in its own folder (kelvane_place_modules, run once the whole tree is read; the
# link is made when configuring and points at the module's place in bin/).
function(kelvane_module_for library module)
  set_property(GLOBAL APPEND PROPERTY KELVANE_MODULE_PAIRS "${library}=${module}")
endfunction()

# Which of the libraries in ${libraries} a target links, directly or through the libraries it
# links. Each target's answer is kept, as most programs share most of their libraries: walking
# every program's whole closure took most of the configure time.
function(kelvane_libraries_reached target libraries out)
  get_property(known GLOBAL PROPERTY KELVANE_REACHED_${target} SET)
  if(known)
    get_property(reached GLOBAL PROPERTY KELVANE_REACHED_${target})
    set(${out} ${reached} PARENT_SCOPE)
    return()
  endif()
  # Marked before the walk, so that libraries that link each other end it.
  set_property(GLOBAL PROPERTY KELVANE_REACHED_${target} "")
  set(reached)
  if(target IN_LIST libraries)
    list(APPEND reached ${target})
  endif()
  get_target_property(type ${target} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(NOT link MATCHES "^\\$<" AND TARGET ${link})
      kelvane_libraries_reached(${link} "${libraries}" more)
      list(APPEND reached ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reached)
  set_property(GLOBAL PROPERTY KELVANE_REACHED_${target} "${reached}")
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

function(kelvane_executables_in directory out)
  set(found)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    kelvane_executables_in(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kelvane_place_modules)
  get_property(pairs GLOBAL PROPERTY KELVANE_MODULE_PAIRS)
  set(libraries)
  foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "=.*" "" library "${pair}")
    list(APPEND libraries ${library})
  endforeach()
  kelvane_executables_in(${CMAKE_SOURCE_DIR} executables)
  foreach(executable IN LISTS executables)
    kelvane_libraries_reached(${executable} "${libraries}" reached)
    get_target_property(folder ${executable} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
      get_target_property(folder ${executable} BINARY_DIR)
    endif()
    foreach(pair IN LISTS pairs)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 library)
      list(GET pair 1 module)
      if(NOT library IN_LIST reached)
        continue()
      endif()
      add_dependencies(${executable} ${module})
      if(NOT folder STREQUAL "${CMAKE_BINARY_DIR}/bin")
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${CMAKE_BINARY_DIR}/bin/lib${module}.so ${folder}/lib${module}.so SYMBOLIC)
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelvane_place_modules)

function(kelvane_use_library_pch directory)
  if(KELVANE_FUZZERS)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(type MATCHES "^(STATIC|OBJECT)_LIBRARY$" AND NOT reused AND NOT own)
      target_precompile_headers(${target} REUSE_FROM kelvane_library_pch)
    endif()
  endforeach()
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    kelvane_use_library_pch(${child})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelvane_use_library_pch ${CMAKE_SOURCE_DIR})
