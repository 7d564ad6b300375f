# What the Windows build (cmake/mingw-w64-x86_64.cmake) needs besides the compiler. The
# mingw-w64 tree has none of the libraries the Linux build takes from Debian, so:
#  - nlohmann-json, header-only, comes from Debian's nlohmann-json3-dev, through a folder
#    that holds nothing but its headers (all of /usr/include would bring glibc's along);
#  - cpp-httplib comes from Debian's source package of the version installed here, whose
#    single header holds the whole library (scripts/bootstrap windows unpacks it);
#  - SQLite is compiled from the one-file form that scripts/bootstrap windows builds from
#    Debian's source package of the version installed here;
#  - GoogleTest is built from Debian's googletest sources in /usr/src/googletest;
#  - tests run under wine, in a wine prefix of the build tree.
# find_package() calls of the project find these through CMAKE_FIND_PACKAGE_REDIRECTS_DIR.

set(CALIDRA_HTTPLIB_SOURCE "${PROJECT_SOURCE_DIR}/build-deps/cpp-httplib" CACHE PATH
    "Unpacked Debian source package of cpp-httplib (scripts/bootstrap windows)")
set(CALIDRA_SQLITE_SOURCE "${PROJECT_SOURCE_DIR}/build-deps/sqlite3" CACHE PATH
    "SQLite's sqlite3.c and sqlite3.h, built from Debian's source package (scripts/bootstrap windows)")
set(CALIDRA_WINEPREFIX "${PROJECT_BINARY_DIR}/wine-prefix" CACHE PATH
    "The wine prefix in which the tests run")
# How test programs under wine name a file of the build tree: wine's drive Z: is the build
# machine's root.
set(CALIDRA_TEST_PATH_PREFIX "Z:")
# The benchmark library does not exist for this build.
set(CALIDRA_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks" FORCE)

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
enable_language(RC)

set(calidra_host_headers "${PROJECT_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${calidra_host_headers}")
file(CREATE_LINK /usr/include/nlohmann "${calidra_host_headers}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${calidra_host_headers}")

if(NOT EXISTS "${CALIDRA_HTTPLIB_SOURCE}/httplib.h")
    message(FATAL_ERROR "${CALIDRA_HTTPLIB_SOURCE}/httplib.h is missing: run "
                        "scripts/bootstrap windows")
endif()
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CALIDRA_HTTPLIB_SOURCE}"
    # The library's default backlog (5) drops connections in a burst of a few.
    INTERFACE_COMPILE_DEFINITIONS "CPPHTTPLIB_LISTEN_BACKLOG=SOMAXCONN"
    INTERFACE_LINK_LIBRARIES "ws2_32;crypt32")

if(NOT EXISTS "${CALIDRA_SQLITE_SOURCE}/sqlite3.c")
    message(FATAL_ERROR "${CALIDRA_SQLITE_SOURCE}/sqlite3.c is missing: run "
                        "scripts/bootstrap windows")
endif()
enable_language(C)
add_library(calidra_sqlite3 STATIC "${CALIDRA_SQLITE_SOURCE}/sqlite3.c")
target_include_directories(calidra_sqlite3 SYSTEM PUBLIC "${CALIDRA_SQLITE_SOURCE}")
# The program loads no extensions; the history's writer and its queries share one
# connection from two threads, which SQLite's default thread safety allows.
target_compile_definitions(calidra_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS calidra_sqlite3)

set(CMAKE_FIND_PACKAGE_REDIRECTS_DIR "${PROJECT_BINARY_DIR}/package-redirects")
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake" "")
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config-version.cmake"
     "set(PACKAGE_VERSION 3.11)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/sqlite3-config.cmake" "")

if(CALIDRA_BUILD_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake" "")

    # Test programs run, and are listed for ctest, under wine; listed when ctest starts
    # rather than after each link, so that building needs no wine prefix yet.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
    find_program(CALIDRA_WINE wine REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${CALIDRA_WINEPREFIX}" WINEDEBUG=-all
        "WINEDLLOVERRIDES=mscoree,mshtml=" "${CALIDRA_WINE}")
endif()
