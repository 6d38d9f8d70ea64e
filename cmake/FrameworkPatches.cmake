# Mends to JUCE's plug-in wrapper code, which is compiled into our binaries.
#
# The installed JUCE is never edited. For each format with patches, configuring copies JUCE's
# plug-in client module into the build tree, applies the project's patches to that copy (each
# must apply exactly, without fuzz, or configuring stops), and makes that format's wrapper library
# compile the format's top-level wrapper source and the patched files from the copy; everything
# else they include stays the installed file. Other formats keep the installed sources.
#
# One line per format, after find_package(JUCE), naming its patches in the order they apply:
#     tessaryl_patch_plugin_wrapper(VST3 ${CMAKE_CURRENT_SOURCE_DIR}/framework-patches/vst3-state-trailer.patch)
#     tessaryl_patch_plugin_wrapper(LV2 ${CMAKE_CURRENT_SOURCE_DIR}/framework-patches/lv2-something.patch)
# A patch is in `diff -u` form with paths relative to the module folder (juce_audio_plugin_client/),
# with one leading path component to strip (a/..., b/...).

find_program(TESSARYL_PATCH_PROGRAM patch REQUIRED)

function(tessaryl_patch_plugin_wrapper format)
    set(client_target juce_audio_plugin_client_${format})

    if(NOT TARGET ${client_target})
        message(FATAL_ERROR "JUCE has no plug-in client for the format ${format}")
    endif()

    if(NOT ARGN)
        message(FATAL_ERROR "tessaryl_patch_plugin_wrapper(${format}) names no patch")
    endif()

    get_target_property(modules_folder juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(installed_module "${modules_folder}/juce_audio_plugin_client")
    set(copy_root "${CMAKE_BINARY_DIR}/framework-patched/${format}")
    set(copied_module "${copy_root}/juce_audio_plugin_client")
    set(staging_root "${CMAKE_BINARY_DIR}/framework-patched/${format}-staging")
    set(staged_module "${staging_root}/juce_audio_plugin_client")

    # A fresh copy on every configure, so that the patches always meet the installed text. It is
    # patched in a staging folder; only files whose content changed reach the compiled copy, so
    # configuring again does not rebuild the wrapper.
    file(REMOVE_RECURSE "${staging_root}")
    file(MAKE_DIRECTORY "${staging_root}")
    file(COPY "${installed_module}" DESTINATION "${staging_root}")

    foreach(patch_file IN LISTS ARGN)
        set(patch_command "${TESSARYL_PATCH_PROGRAM}" --batch --forward --fuzz=0 --strip=1
            --no-backup-if-mismatch --directory "${staged_module}" --input "${patch_file}")

        execute_process(COMMAND ${patch_command} --dry-run
            RESULT_VARIABLE dry_run_result
            OUTPUT_VARIABLE dry_run_output
            ERROR_VARIABLE dry_run_output)

        if(NOT dry_run_result EQUAL 0)
            message(FATAL_ERROR
                "The framework patch ${patch_file} does not apply to the installed JUCE "
                "(${installed_module}, JUCE ${JUCE_VERSION}). Update the patch for this JUCE version.\n"
                "${dry_run_output}")
        endif()

        execute_process(COMMAND ${patch_command}
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)

        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR "Applying ${patch_file} failed:\n${patch_output}")
        endif()

        message(STATUS "Framework patch for ${format}: ${patch_file}")
    endforeach()

    # Only the files that the patches changed, and the format's top-level wrapper source, are
    # compiled from the copy. Every file that they include by a relative path must still be the
    # installed one: the framework includes its headers by their installed paths too, and a
    # second copy of a header would be a second file to the compiler. So the installed folder of
    # each changed file joins the include path, where "../utility/..." and the like resolve.
    set(top_level_source "juce_audio_plugin_client_${format}.cpp")
    set(copied_files "${top_level_source}")
    set(installed_folders)
    file(GLOB_RECURSE staged_files RELATIVE "${staged_module}" "${staged_module}/*")

    foreach(staged_file IN LISTS staged_files)
        file(SHA256 "${staged_module}/${staged_file}" staged_hash)
        file(SHA256 "${installed_module}/${staged_file}" installed_hash)

        if(NOT staged_hash STREQUAL installed_hash)
            list(APPEND copied_files "${staged_file}")
            get_filename_component(installed_folder "${installed_module}/${staged_file}" DIRECTORY)
            list(APPEND installed_folders "${installed_folder}")
        endif()
    endforeach()

    # Unchanged files keep their time stamps, so configuring again rebuilds nothing; files that
    # a patch no longer changes leave the copy.
    file(GLOB_RECURSE previously_copied RELATIVE "${copied_module}" "${copied_module}/*")

    foreach(previous_file IN LISTS previously_copied)
        if(NOT previous_file IN_LIST copied_files)
            file(REMOVE "${copied_module}/${previous_file}")
        endif()
    endforeach()

    foreach(copied_file IN LISTS copied_files)
        get_filename_component(copied_folder "${copied_module}/${copied_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${copied_folder}")
        file(COPY_FILE "${staged_module}/${copied_file}" "${copied_module}/${copied_file}" ONLY_IF_DIFFERENT)
    endforeach()

    file(REMOVE_RECURSE "${staging_root}")

    list(REMOVE_DUPLICATES installed_folders)
    target_include_directories(${client_target} INTERFACE ${installed_folders})

    set(wrapper_source "${installed_module}/${top_level_source}")
    get_target_property(client_sources ${client_target} INTERFACE_SOURCES)
    list(FIND client_sources "${wrapper_source}" wrapper_index)

    if(wrapper_index EQUAL -1)
        message(FATAL_ERROR "${client_target} does not compile ${wrapper_source}")
    endif()

    list(REMOVE_AT client_sources ${wrapper_index})
    list(APPEND client_sources "${copied_module}/${top_level_source}")
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES "${client_sources}")

    # Configure again when a patch or the installed module changes.
    file(GLOB_RECURSE installed_files "${installed_module}/*")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${ARGN} ${installed_files})
endfunction()
