# Shared build settings: one warnings target, sanitizers, and the area helper.

add_library(kelo_warnings INTERFACE)
if(MSVC)
  target_compile_options(kelo_warnings INTERFACE /W4)
else()
  # Implicit narrowing and sign changes, shadowed names and C casts hide real faults in code
  # that moves sizes, offsets and file times between types; they are errors under KELO_WERROR.
  target_compile_options(kelo_warnings INTERFACE -Wall -Wextra -Wpedantic
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
  if(KELO_WERROR)
    target_compile_options(kelo_warnings INTERFACE -Werror)
  endif()
endif()

if(KELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KELO_FUZZ)
  # Every library the fuzz targets link is instrumented for libFuzzer's coverage feedback.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(WIN32)
  set(KELO_PLATFORM_SUFFIX win32)
  set(KELO_OTHER_PLATFORM_SUFFIX posix)
else()
  set(KELO_PLATFORM_SUFFIX posix)
  set(KELO_OTHER_PLATFORM_SUFFIX win32)
endif()

# Sources that include the Windows headers are compiled outside the unity batches: the headers'
# macros (ERROR, min, max, STD_INPUT_HANDLE, near...) would reach the files after them in a
# batch. These are the *_win32 sources, and on Windows those that include a library header that
# brings <windows.h> there (libarchive's, libbz2's) or a test header that includes one.
# kelo_compile_alone_where_needed(<sources...> [TARGET_DIRECTORY <target>])
set(KELO_WINDOWS_HEADERS_REGEX
  "^#include [<\"](windows\\.h|archive\\.h|archive_entry\\.h|bzlib\\.h|.*archive_test_support\\.hpp|.*pack_test_support\\.hpp)[>\"]")
function(kelo_compile_alone_where_needed)
  cmake_parse_arguments(ARG "" "TARGET_DIRECTORY" "" ${ARGN})
  set(alone "")
  foreach(src IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(src MATCHES "_win32(_test)?\\.cpp$")
      list(APPEND alone ${src})
    elseif(WIN32)
      file(STRINGS ${src} windows_includes REGEX "${KELO_WINDOWS_HEADERS_REGEX}")
      if(windows_includes)
        list(APPEND alone ${src})
      endif()
    endif()
  endforeach()
  if(NOT alone)
    return()
  endif()
  if(ARG_TARGET_DIRECTORY)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${ARG_TARGET_DIRECTORY}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  else()
    set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Splits the *.cpp files of the current folder into library sources and test sources: tests
# and the other platform's sources are set apart (*_posix_test.cpp and *_win32_test.cpp run
# only on their platform).
function(kelo_split_sources lib_var test_var)
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_${KELO_OTHER_PLATFORM_SUFFIX}_test\\.cpp$")
      # tests of the other platform's behaviour
    elseif(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "_${KELO_OTHER_PLATFORM_SUFFIX}\\.cpp$")
      # compiled on the other platform only
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  kelo_compile_alone_where_needed(${lib_sources} ${test_sources})
  set(${lib_var} ${lib_sources} PARENT_SCOPE)
  set(${test_var} ${test_sources} PARENT_SCOPE)
endfunction()

# What every test binary is compiled with: -O1 in the optimised builds. Tests check behaviour,
# not speed, and code generation at -O2 was most of their compile time; the code they test is
# in the libraries, which keep the build's own optimisation.
# KELO_UNITY_TESTS compiles the test binaries in unity batches in a tree that compiles the
# product's files one by one (the sanitizer tree: there each product file proves that it includes
# what it uses, and the tests, which carry gtest's heavy headers, stay quick to build).
function(kelo_test_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  if(KELO_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

# kelo_register_tests(<target> [SHARDS <n>] [WORKING_DIRECTORY <dir>])
#
# Registers the tests of the gtest binary <target> with CTest. Natively each test is a CTest
# test of its own, found when CTest runs (a process a test: isolation, and the processors shared
# out test by test). Under an emulator (wine), where every process start costs a wine start and
# discovery starts each binary once more, each binary runs whole, in SHARDS parts (gtest's
# sharding) for the big ones, so that the parts still share the processors; a folder may set
# KELO_TEST_SHARDS for the binaries it makes, or KELO_TEST_PROCESS_PER_TEST to keep a process a
# test there too.
function(kelo_register_tests target)
  cmake_parse_arguments(ARG "" "SHARDS;WORKING_DIRECTORY" "" ${ARGN})
  if(NOT ARG_SHARDS AND KELO_TEST_SHARDS)
    set(ARG_SHARDS ${KELO_TEST_SHARDS})
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR KELO_TEST_PROCESS_PER_TEST)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY} PROPERTIES TIMEOUT 300)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target})
    if(ARG_SHARDS GREATER 1)
      set(name ${target}-${shard})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# A test binary <name> of the given sources, linked with <libs>, run by CTest.
function(kelo_test_binary name sources)
  add_executable(${name} ${sources})
  kelo_test_options(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} kelo_test_support GTest::gmock GTest::gtest_main kelo_warnings)
  target_compile_definitions(${name} PRIVATE
    KELO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KELO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kelo_register_tests(${name})
endfunction()

# kelo_area(<target> [DEPS <libs...>] [TEST_DEPS <libs...>] [DEFINES <definitions...>])
#
# Builds the library <target> from the library sources of the current folder and, when the
# folder holds tests, a test binary <target>_tests.
# Includes are rooted at src/: #include "Platform/Value/value.hpp".
function(kelo_area target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;DEFINES" ${ARGN})
  kelo_split_sources(lib_sources test_sources)
  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE kelo_warnings)
    target_compile_definitions(${target} PUBLIC ${ARG_DEFINES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${target} INTERFACE ${ARG_DEFINES})
  endif()
  if(KELO_TESTS AND test_sources)
    kelo_test_binary(${target}_tests "${test_sources}" ${target} ${ARG_TEST_DEPS})
  endif()
endfunction()

# kelo_core_area(<name> [TEST_DEPS <libs...>])
#
# Adds the library sources of the current folder to the one framework library `core` (its
# folders call one another freely, as the parts of one library do) and builds their tests as
# core_<name>_tests.
function(kelo_core_area name)
  cmake_parse_arguments(ARG "" "" "TEST_DEPS" ${ARGN})
  kelo_split_sources(lib_sources test_sources)
  target_sources(core PRIVATE ${lib_sources})
  # The library is made in src/Core: the files compiled alone are told so in its scope as well.
  kelo_compile_alone_where_needed(${lib_sources} TARGET_DIRECTORY core)
  if(KELO_TESTS AND test_sources)
    kelo_test_binary(core_${name}_tests "${test_sources}" core ${ARG_TEST_DEPS})
  endif()
endfunction()

# kelo_application_manifest(<target>)
#
# On Windows, embeds cmake/windows/application.manifest in the program <target> through a
# resource script compiled by windres: long paths and the UTF-8 code page.
function(kelo_application_manifest target)
  if(NOT WIN32)
    return()
  endif()
  set(KELO_APPLICATION_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/application.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-application.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/application.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not know that the script reads the manifest.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KELO_APPLICATION_MANIFEST})
endfunction()
