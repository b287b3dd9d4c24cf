# Every third-party library the project links, found once for all targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(LibArchive 3.6 REQUIRED)
find_package(LibLZMA 5.4 REQUIRED)
find_package(BZip2 REQUIRED)
find_package(EXPAT 2.5 REQUIRED)
if(WIN32)
  # mingw has no compiled Boost.Stacktrace: core_inspect compiles the implementation itself.
  find_package(Boost 1.74 REQUIRED)
  add_library(Boost::stacktrace_backtrace INTERFACE IMPORTED)
  target_link_libraries(Boost::stacktrace_backtrace INTERFACE Boost::headers)
else()
  find_package(Boost 1.74 REQUIRED COMPONENTS stacktrace_backtrace)
endif()
pkg_check_modules(LIBYAML REQUIRED IMPORTED_TARGET yaml-0.1)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
if(NOT WIN32)
  find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
endif()

# Libraries with a static archive on the system are linked from it: each shared library costs
# the dynamic loader time at every start, and libarchive's pulls in a dozen more (libxml2 with
# ICU's data among them) for formats the programs never read, where a static archive brings only
# the objects that are called. fmt (Debian ships no archive of it) and the C and C++ run-times
# stay shared.
if(NOT WIN32 AND KELO_STATIC_LIBS)
  function(kelo_link_static target archive)
    find_library(KELO_STATIC_${archive} NAMES lib${archive}.a)
    if(NOT KELO_STATIC_${archive})
      message(STATUS "No static archive of ${archive}: linking its shared library")
      return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")  # pkg-config's targets name the library file directly
      set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${KELO_STATIC_${archive}})
      return()
    endif()
    set_property(TARGET ${target} PROPERTY IMPORTED_LOCATION ${KELO_STATIC_${archive}})
    get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
    if(configs)
      foreach(config IN LISTS configs)
        set_property(TARGET ${target} PROPERTY IMPORTED_LOCATION_${config} ${KELO_STATIC_${archive}})
      endforeach()
    endif()
    get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
    if(definitions)
      list(FILTER definitions EXCLUDE REGEX "_DYN_LINK$")
      set_property(TARGET ${target} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${definitions})
    endif()
    # What the archive's own objects call goes after it.
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${ARGN})
  endfunction()
  find_package(ZLIB REQUIRED)
  kelo_link_static(ZLIB::ZLIB z)
  kelo_link_static(LibLZMA::LibLZMA lzma Threads::Threads)
  kelo_link_static(BZip2::BZip2 bz2)
  # Writing formats that the tests and kelopack reach (through the format table) call nettle
  # and libxml2; their shared libraries are recorded only where something calls them, so the
  # programs that only read load neither.
  kelo_link_static(LibArchive::LibArchive archive LibLZMA::LibLZMA BZip2::BZip2 ZLIB::ZLIB
    -Wl,--push-state,--as-needed nettle xml2 -Wl,--pop-state)
  kelo_link_static(PkgConfig::XXHASH xxhash)
  kelo_link_static(PkgConfig::LIBYAML yaml)
  kelo_link_static(EXPAT::EXPAT expat)
  kelo_link_static(OpenSSL::Crypto crypto ${CMAKE_DL_LIBS} Threads::Threads)
  kelo_link_static(Boost::stacktrace_backtrace boost_stacktrace_backtrace backtrace ${CMAKE_DL_LIBS})
endif()

if(KELO_TESTS)
  find_package(GTest 1.12 REQUIRED)
endif()
find_package(benchmark QUIET)

if(WIN32)
  # The cross build links the static libraries of scripts/install-windows-deps. Their
  # headers declare DLL imports unless told otherwise, and libarchive needs its codecs.
  find_package(ZLIB REQUIRED)
  set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
  set_property(TARGET LibArchive::LibArchive APPEND PROPERTY
    INTERFACE_LINK_LIBRARIES LibLZMA::LibLZMA BZip2::BZip2 ZLIB::ZLIB bcrypt advapi32)
  set_property(TARGET LibLZMA::LibLZMA APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)
  set_property(TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
  set_property(TARGET PkgConfig::LIBYAML APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS YAML_DECLARE_STATIC)
  # Digests go through CNG (bcrypt); security and registry calls through advapi32.
  link_libraries(bcrypt advapi32)
endif()
