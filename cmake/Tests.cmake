# Test suites: GoogleTest executables linked against varn_core, every case listed in ctest.
find_package (GTest REQUIRED)
include (GoogleTest)

add_library (varn_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounter.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/common/AudioMeasure.cpp)
target_link_libraries (varn_test_main PUBLIC varn_core GTest::gtest GTest::gmock)
target_include_directories (varn_test_main PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_compile_options (varn_test_main PRIVATE ${VARN_WARNING_FLAGS})

# varn_add_test_suite (<name> SOURCES <files...>): every case carries the suite's name as its label.
function (varn_add_test_suite name)
    cmake_parse_arguments (ARG "" "" "SOURCES" ${ARGN})
    add_executable (${name} ${ARG_SOURCES})
    target_link_libraries (${name} PRIVATE varn_test_main)
    target_compile_options (${name} PRIVATE ${VARN_WARNING_FLAGS})
    gtest_discover_tests (${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${name})
endfunction ()

# varn_discover_display_tests (<target>): lists the target's cases in ctest, each run on a
# virtual display of its own through xvfb-run, one at a time. Without xvfb-run (Debian's xvfb)
# a single placeholder case reports them skipped.
find_program (VARN_XVFB_RUN xvfb-run)
function (varn_discover_display_tests target)
    if (VARN_XVFB_RUN)
        set_target_properties (${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VARN_XVFB_RUN};-a")
        gtest_discover_tests (${target}
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${target} RESOURCE_LOCK virtual_display)
    else ()
        add_test (NAME ${target}.NeedsXvfbRun
                  COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run is missing (apt-get install xvfb xauth): ${target} skipped")
        set_tests_properties (${target}.NeedsXvfbRun PROPERTIES
            LABELS ${target} SKIP_REGULAR_EXPRESSION "xvfb-run is missing")
    endif ()
endfunction ()
