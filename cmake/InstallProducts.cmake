# Runs at install time (`cmake --install`), with CMAKE_INSTALL_PREFIX set and the built products
# given as tessaryl_vst3_bundle, tessaryl_lv2_bundle and tessaryl_standalone.
#
# Each bundle replaces the installed one as a whole, so no file of an older build stays behind.
include("${CMAKE_CURRENT_LIST_DIR}/InstallLayout.cmake")

tessaryl_install_layout("${CMAKE_INSTALL_PREFIX}" vst3_folder lv2_folder bin_folder)

foreach(product IN ITEMS "${tessaryl_vst3_bundle}|${vst3_folder}"
                         "${tessaryl_lv2_bundle}|${lv2_folder}"
                         "${tessaryl_standalone}|${bin_folder}")
    string(REPLACE "|" ";" product "${product}")
    list(GET product 0 source)
    list(GET product 1 folder)

    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "${source} is missing: build the project before installing it")
    endif()

    get_filename_component(name "${source}" NAME)
    file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}/${name}")
    # file(INSTALL) puts DESTDIR in front of the folder itself, and lists every file it writes in
    # the build's install_manifest.txt.
    file(INSTALL "${source}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS)
endforeach()
