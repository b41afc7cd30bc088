# Warnings and sanitizer flags shared by every target, and the lighter flags of a build made to run the tests.
add_compile_options(-Wall -Wextra)

# A build for running the tests by default: line tables only, test code at -O1. The debugging build
# (-DVL_DEBUG_BUILD=ON, the "debug" preset) keeps the build type's full debug information everywhere.
option(VL_DEBUG_BUILD "Full debug information, and test code optimised as the libraries are" OFF)
if(NOT VL_DEBUG_BUILD)
    # Line tables keep backtraces readable at a fraction of the compile and link time of full debug info.
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
    # The sanitizer build (Debug) likewise: line tables, and -O1, which AddressSanitizer runs well at.
    set(CMAKE_C_FLAGS_DEBUG "-O1 -g1")
    set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")
endif()

if(VL_SANITIZE)
    # Undefined behaviour stops the test at its first report.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The sanitizers' instrumentation leaves gcc unsure of values in the standard library's own code.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()

# Off, the fuzz targets are compiled and linked with libFuzzer's main over plain libraries: the cheap check, made
# by the clang preset, that the fuzz preset's targets still build.
option(VL_FUZZ_INSTRUMENT "With VL_BUILD_FUZZ, instrument every library for libFuzzer and the sanitizers" ON)
if(VL_BUILD_FUZZ AND VL_FUZZ_INSTRUMENT)
    # Every library is instrumented for coverage; only the fuzz targets link libFuzzer's main. Undefined
    # behaviour stops the run at its first report, so that libFuzzer keeps the input that caused it.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
