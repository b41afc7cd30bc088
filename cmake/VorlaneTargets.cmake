# Helpers that declare a library, its test executable and benchmark programs from the files in their folders.
include(UnityBatches)

# vl_library(<name> [DEPS <libs...>] [PUBLIC_LIBS <libs...>])
# Builds lib/<name>/**/*.cpp into the static library vl_<name>, in unity batches; includes are written from lib/.
function(vl_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(vl_${name} STATIC ${sources})
    target_include_directories(vl_${name} PUBLIC ${PROJECT_SOURCE_DIR}/lib)
    target_link_libraries(vl_${name} PUBLIC ${ARG_DEPS})
    # Batched once the folder's CMakeLists.txt has set its per-file properties.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vl_unity_batches vl_${name})")
endfunction()

# vl_test(<library> [DEPS <libs...>] [LONG <gtest filter>])
# Builds tests/<library>/**/*.cpp, in unity batches, with the shared test kit into the executable tests_<library>.
# Every test waits on frames and events, never on the clock; ctest's time limit only ends a test that hangs, and
# is fitted to a machine whose cores are all busy. The tests the LONG filter names (scenarios of thousands of
# frames, ten times the others' length) get a limit of their own, and start first, so that they run beside
# the rest rather than after it.
function(vl_test name)
    cmake_parse_arguments(ARG "" "LONG" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(tests_${name} ${sources})
    target_link_libraries(tests_${name} PRIVATE vl_${name} vl_testkit ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(ARG_LONG)
        gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_LONG}"
                             PROPERTIES TIMEOUT 300 LABELS ${name})
        gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_LONG}"
                             PROPERTIES TIMEOUT 900 COST 10000 LABELS ${name})
    else()
        gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${name})
    endif()
    # Batched once the folder's CMakeLists.txt has set its per-file properties.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vl_unity_batches tests_${name})")
endfunction()
