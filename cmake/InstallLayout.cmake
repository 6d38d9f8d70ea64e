# Where an install under a prefix puts each product, for the install and for the uninstall.
#
# A prefix named ".local" is a user's own (~/.local, the default): the Standalone goes to its
# bin folder and the plug-ins to the folders of that home that Linux hosts search, ~/.vst3 and
# ~/.lv2. Any other prefix is a system layout: PREFIX/lib/vst3, PREFIX/lib/lv2 and PREFIX/bin.
include_guard(GLOBAL)

function(tessaryl_install_layout prefix out_vst3 out_lv2 out_bin)
    get_filename_component(prefix "${prefix}" ABSOLUTE)
    get_filename_component(name "${prefix}" NAME)

    if(name STREQUAL ".local")
        get_filename_component(home "${prefix}" DIRECTORY)
        set(${out_vst3} "${home}/.vst3" PARENT_SCOPE)
        set(${out_lv2} "${home}/.lv2" PARENT_SCOPE)
    else()
        set(${out_vst3} "${prefix}/lib/vst3" PARENT_SCOPE)
        set(${out_lv2} "${prefix}/lib/lv2" PARENT_SCOPE)
    endif()

    set(${out_bin} "${prefix}/bin" PARENT_SCOPE)
endfunction()
