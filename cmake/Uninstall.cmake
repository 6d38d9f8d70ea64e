# Removes what an install under PREFIX put there (see InstallLayout.cmake):
#   cmake -D PREFIX=DIR -P cmake/Uninstall.cmake        (scripts/uninstall runs this)
include("${CMAKE_CURRENT_LIST_DIR}/InstallLayout.cmake")

if(NOT PREFIX)
    message(FATAL_ERROR "usage: cmake -D PREFIX=DIR -P Uninstall.cmake")
endif()

tessaryl_install_layout("${PREFIX}" vst3_folder lv2_folder bin_folder)

foreach(path IN ITEMS "${vst3_folder}/Tessaryl.vst3" "${lv2_folder}/Tessaryl.lv2" "${bin_folder}/Tessaryl")
    set(path "$ENV{DESTDIR}${path}")

    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        file(REMOVE_RECURSE "${path}")
        message(STATUS "Removed: ${path}")
    else()
        message(STATUS "Not installed: ${path}")
    endif()
endforeach()
