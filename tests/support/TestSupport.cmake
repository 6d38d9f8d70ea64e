# The shared start-up of the test programs and benchmarks. It is compiled as sources into each
# program, not built as a library, since their JUCE configurations differ: the host tests compile
# JUCE for hosting.
include_guard(GLOBAL)

# A temporary HOME for the program (TemporaryHome.h), and the shared support headers.
function(tessaryl_use_temporary_home target)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TemporaryHome.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()

# The shared GoogleTest main: the tests run in a temporary HOME, with JUCE started.
function(tessaryl_use_test_main target)
    tessaryl_use_temporary_home(${target})
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestMain.cpp)
endfunction()
