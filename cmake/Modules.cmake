# One library per module folder: every .cpp directly in the folder belongs to it.
set(ORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
# g++ 12 reports false overlaps and out-of-bounds accesses in inlined std::string copies
# once optimising (-O2 and up), in the release builds only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ORVANE_WARNINGS -Wno-restrict)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND ORVANE_WARNINGS -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
  endif()
endif()

# Precompiled headers: the standard headers nearly every file includes, built once and
# reused by every library and program (orvane_pch), and with GoogleTest for the test
# programs (orvane_test_pch). Reuse needs the same compile options, which the module
# functions give every target. The JSON and formatting libraries stay out: most files
# don't use them, and a larger header costs every file more to load than it saves the
# few that do. Off: -DORVANE_PCH=OFF.
option(ORVANE_PCH "Precompile the standard headers" ON)
set(ORVANE_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <concepts> <coroutine> <cstddef> <cstdint> <cstdlib>
  <cstring> <deque> <exception> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <stdexcept> <string> <string_view> <thread> <tuple> <type_traits> <typeinfo> <unordered_map>
  <unordered_set> <utility> <variant> <vector>)

# The engine's libraries lightly optimised (-Og, which keeps them debuggable) while the rest
# of a debug build is not: every test runs through them, and under the sanitizers their
# unoptimised code was most of a test's time; they cost little to compile, being small
# files. On in the test preset. The flag changes what the precompiled headers define, so
# these libraries share headers precompiled with it (orvane_engine_pch).
option(ORVANE_ENGINE_OG "Compile the engine's libraries with -Og in debug builds" OFF)
set(ORVANE_ENGINE_OG_FLAGS $<$<AND:$<BOOL:${ORVANE_ENGINE_OG}>,$<CONFIG:Debug>>:-Og>)

function(orvane_pch_target name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  # Written only when its text changes: a fresh timestamp would rebuild the header at every configure.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cpp CONTENT "// The precompiled headers of ${name}.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ORVANE_PCH_HEADERS} ${ARG_HEADERS})
endfunction()

# Uses the shared precompiled headers in `target`: the test ones when it links GoogleTest.
# Decided at the end of the folder's CMakeLists.txt, once the target's links are complete
# (and its folder's imported targets are still visible).
function(orvane_use_pch target)
  if(NOT ORVANE_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "TEST;ENGINE" "" "DEPS" ${ARGN})
  set(shared orvane_pch)
  if(ARG_TEST OR "GTest::gtest" IN_LIST ARG_DEPS)
    set(shared orvane_test_pch)
  elseif(ARG_ENGINE AND ORVANE_ENGINE_OG)
    set(shared orvane_engine_pch)
  endif()
  # Deferred arguments are read when the call runs, so the names go in as text now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _orvane_apply_pch [[${target}]] [[${shared}]])")
endfunction()

# A target that compiles with a library's own options (pkg-config's -pthread defines
# _REENTRANT, say) cannot load the shared headers; it precompiles its own.
function(_orvane_apply_pch target shared)
  get_target_property(todo ${target} LINK_LIBRARIES)
  # What the shared headers were built with counts as matching, and must be there too: a
  # low module that does not link the formatting library lacks its definition.
  get_target_property(pchLinks ${shared} LINK_LIBRARIES)
  set(seen ${pchLinks})
  set(missing ${pchLinks})
  set(ownOptions FALSE)
  while(todo)
    list(POP_FRONT todo t)
    list(REMOVE_ITEM missing ${t})
    if(t MATCHES "^\\$<" OR NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(options ${t} INTERFACE_COMPILE_OPTIONS)
    if(options)
      set(ownOptions TRUE)
      break()
    endif()
    get_target_property(more ${t} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND todo ${more})
    endif()
  endwhile()
  foreach(t IN LISTS missing)
    if(TARGET ${t})
      get_target_property(definitions ${t} INTERFACE_COMPILE_DEFINITIONS)
      if(definitions)
        set(ownOptions TRUE)
      endif()
    endif()
  endforeach()
  if(ownOptions)
    get_target_property(headers ${shared} PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    target_precompile_headers(${target} REUSE_FROM ${shared})
  endif()
endfunction()

# Jumbo units for the test programs and the libraries: a target's sources compile in
# batches of ORVANE_UNITY_BATCH files, so what their headers share (the inline and template
# code a debug build with sanitizers emits in every unit, most of a file's cost) is parsed
# and generated once per batch instead of once per file. Names local to a file (an anonymous
# namespace, `static`, a `using`) are then seen by the other files of its target, so they are
# unique within the target (a file given the source property SKIP_UNITY_BUILD_INCLUSION
# compiles alone). On in the test preset, where the sanitizers make every file dear.
option(ORVANE_UNITY "Compile the test programs and the game's libraries in batches" OFF)
set(ORVANE_UNITY_BATCH 16 CACHE STRING "Source files per jumbo unit")

function(orvane_unity target)
  if(NOT ORVANE_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH})
  # Inside a jumbo unit every file is an included one, where GCC warns of a type from an
  # anonymous namespace in a class of its file, as it would in a header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A folder without sources yet gives a header-only (interface) library, so the
# module graph can be declared before every module exists.
function(orvane_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(sources)
    # Shared where BUILD_SHARED_LIBS asks (the test build, so its many programs do not each
    # carry the whole instrumented engine).
    add_library(${name} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(dir MATCHES "^engine/")
      target_compile_options(${name} PRIVATE ${ORVANE_ENGINE_OG_FLAGS})
      orvane_use_pch(${name} ENGINE DEPS ${ARG_DEPS})
    else()
      orvane_use_pch(${name} DEPS ${ARG_DEPS})
    endif()
    # Every module: a file's cost is mostly the headers' inline and template code it compiles
    # again (the engine's smaller files too, at -Og under the sanitizers).
    orvane_unity(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Registers the GoogleTest cases of test program `target` with CTest once it is built: one
# CTest case per suite (`--gtest_filter=Suite.*`), since every start of a test program costs
# about a CPU-second under the sanitizers. SPLIT entries `Suite=N` run a long suite's cases in
# N parts of consecutive cases (0: a CTest case per test case); COST entries `Name=seconds`
# (a suite or a part, `Suite.part2`) start the long ones first on a clean build, which has no
# timings yet; PROCESSORS entries `Name=N` (as COST) count the processes a case keeps busy;
# PER_CASE registers every test case alone. GROUP (default 8) is how many of the other suites
# may share one CTest case (`SuiteA+SuiteB+…`): most suites take less than their program's start.
set(ORVANE_REGISTER_SUITES ${CMAKE_CURRENT_LIST_DIR}/RegisterSuites.cmake)
function(orvane_register_tests target)
  cmake_parse_arguments(ARG "PER_CASE" "TIMEOUT;GROUP" "ENV;LABELS;SPLIT;COST;PROCESSORS" ${ARGN})
  if(NOT DEFINED ARG_GROUP)
    set(ARG_GROUP 8)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(settings "set(EXE [==[$<TARGET_FILE:${target}>]==])\nset(OUT [==[${dir}/${target}_tests.cmake]==])\n")
  foreach(v SPLIT COST LABELS TIMEOUT PROCESSORS PER_CASE GROUP)
    if(DEFINED ARG_${v})
      string(APPEND settings "set(${v} [==[${ARG_${v}}]==])\n")
    endif()
  endforeach()
  string(APPEND settings "set(ENVIRONMENT [==[${ARG_ENV}]==])\n")
  file(GENERATE OUTPUT ${dir}/${target}_settings.cmake CONTENT "${settings}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D SETTINGS=${dir}/${target}_settings.cmake -P ${ORVANE_REGISTER_SUITES}
    BYPRODUCTS ${dir}/${target}_tests.cmake VERBATIM)
  # CTest reads the list once the program has been built and listed.
  file(WRITE ${dir}/${target}_include.cmake
    "if(EXISTS [==[${dir}/${target}_tests.cmake]==])\n  include([==[${dir}/${target}_tests.cmake]==])\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${dir}/${target}_include.cmake)
endfunction()

# One test program per module test folder, its suites registered with CTest. TIMEOUT
# (seconds) overrides the preset's for programs whose cases play whole missions; SPLIT, COST
# and GROUP as for orvane_register_tests.
function(orvane_tests name dir)
  cmake_parse_arguments(ARG "" "TIMEOUT;GROUP" "DEPS;ENV;SPLIT;COST" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest test_main)
  orvane_use_pch(${name} TEST)
  orvane_unity(${name})
  set(options "")
  foreach(v TIMEOUT SPLIT COST GROUP)
    if(ARG_${v})
      list(APPEND options ${v} ${ARG_${v}})
    endif()
  endforeach()
  orvane_register_tests(${name} ${options} ENV "ORVANE_CONTENT_DIR=${CMAKE_SOURCE_DIR}/content"
    "ORVANE_DATA_DIR=${CMAKE_BINARY_DIR}/test-data" "ORVANE_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config" ${ARG_ENV})
endfunction()

function(orvane_program name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  orvane_use_pch(${name} DEPS ${ARG_DEPS})
endfunction()
