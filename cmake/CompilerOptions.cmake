# Warning and sanitizer flags shared by every target of the project.
add_library(calidra_compiler_options INTERFACE)
target_compile_options(calidra_compiler_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 at -O3 reports overlapping copies inside std::string's own operator+ that cannot
# happen (fixed in GCC 13); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(calidra_compiler_options INTERFACE -Wno-restrict)
endif()
if(CALIDRA_WERROR)
    target_compile_options(calidra_compiler_options INTERFACE -Werror)
endif()

if(CALIDRA_SANITIZE STREQUAL "address")
    set(calidra_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                -fno-omit-frame-pointer)
elseif(CALIDRA_SANITIZE STREQUAL "thread")
    set(calidra_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT CALIDRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "CALIDRA_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(calidra_sanitizer_flags)
    target_compile_options(calidra_compiler_options INTERFACE ${calidra_sanitizer_flags})
    target_link_options(calidra_compiler_options INTERFACE ${calidra_sanitizer_flags})
endif()

# Adds a GoogleTest suite with one label, the kind of work it exercises: "memory" (parsing,
# encoding, buffers: checked under AddressSanitizer), "threads" (checked under both
# sanitizers), "window" or "app". The label also names a target, `{label}_suites`, that
# builds just those suites, so a sanitizer build compiles only what it runs. SERIAL suites
# run alone: they start the real program, whose stale-bridge sweep would end the bridges
# that other suites launch meanwhile.
function(calidra_add_test_suite name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock
                                          GTest::gtest_main calidra_compiler_options)
    gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABEL}" RUN_SERIAL ${ARG_SERIAL}
                         DISCOVERY_TIMEOUT 30)
    if(NOT TARGET ${ARG_LABEL}_suites)
        add_custom_target(${ARG_LABEL}_suites)
    endif()
    add_dependencies(${ARG_LABEL}_suites ${name})
endfunction()

# Adds a Google Benchmark executable and hooks it into the `bench` target.
function(calidra_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark
                                          calidra_compiler_options)
    add_custom_target(run_${name} COMMAND ${name} USES_TERMINAL)
    add_dependencies(bench run_${name})
endfunction()
