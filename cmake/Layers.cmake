# The plug-in's code is built in layers, one library per folder (README, Layout). A layer links
# only the layers below it that it uses, so a lower layer's sources cannot find a higher layer's
# headers: including one fails to build.
include_guard(GLOBAL)

# The JUCE modules' headers, with the module configuration of the shared-code library "Tessaryl"
# (plugin/), which alone compiles the modules' sources. A layer compiles its own sources against
# these headers and leaves the modules to that library.
add_library(tessaryl_juce_headers INTERFACE)

target_include_directories(tessaryl_juce_headers INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:juce::juce_dsp,INTERFACE_INCLUDE_DIRECTORIES>)

target_compile_definitions(tessaryl_juce_headers INTERFACE $<TARGET_PROPERTY:Tessaryl,COMPILE_DEFINITIONS>)

target_link_libraries(tessaryl_juce_headers INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# Makes <target> a layer that uses JUCE: an object library of the folder's <sources>, whose
# headers are in the folder, compiled as the shared-code library compiles its own sources. Its
# objects go into that library, which links every layer (plugin/CMakeLists.txt), so the plug-in
# binaries hold the same code as if the sources were listed there. (A static library would come
# after the shared-code library on the link line, past the JUCE objects that it needs.)
#
# Every layer that uses JUCE is made here, so the JUCE configuration stays private to each: the
# shared-code library, where it comes from, and the programs that link that library have it.
function(tessaryl_add_layer target)
    add_library(${target} OBJECT ${ARGN})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE tessaryl_juce_headers)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
