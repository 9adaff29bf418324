# What desktops and software centres read: the desktop entry, the AppStream metainfo and the
# icon (the SVG and PNG renderings of it at the usual sizes). The entry, the metainfo and the
# icons share one reverse-DNS id.

set(TELVA_APP_ID "ru.sevrin.telva")
set(TELVA_PACKAGE_HOMEPAGE "https://sevrin.example/telva" CACHE STRING
    "The program's home page (Debian's Homepage field, the AppStream homepage)")
set(TELVA_SCREENSHOTS_URL "${TELVA_PACKAGE_HOMEPAGE}/screenshots" CACHE STRING
    "Where docs/main_window.png and docs/results_window.png are published (AppStream screenshots)")
string(TIMESTAMP TELVA_RELEASE_DATE "%Y-%m-%d" UTC) # honours SOURCE_DATE_EPOCH

set(telva_desktop_files "${CMAKE_BINARY_DIR}/desktop")
configure_file("${PROJECT_SOURCE_DIR}/packaging/desktop/telva.desktop.in"
               "${telva_desktop_files}/${TELVA_APP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/desktop/telva.metainfo.xml.in"
               "${telva_desktop_files}/${TELVA_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${telva_desktop_files}/${TELVA_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${telva_desktop_files}/${TELVA_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(telva_icon_source "${PROJECT_SOURCE_DIR}/share/icons/telva.svg")
install(FILES "${telva_icon_source}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME "${TELVA_APP_ID}.svg")
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)
set(telva_icons)
foreach(size 16 22 24 32 48 64 128 256)
    set(folder "${size}x${size}/apps")
    set(icon "${telva_desktop_files}/icons/${folder}/${TELVA_APP_ID}.png")
    add_custom_command(
        OUTPUT "${icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${telva_desktop_files}/icons/${folder}"
        COMMAND "${RSVG_CONVERT_EXECUTABLE}" --width ${size} --height ${size} --output "${icon}" "${telva_icon_source}"
        DEPENDS "${telva_icon_source}"
        COMMENT "Icon ${size}x${size}"
        VERBATIM)
    list(APPEND telva_icons "${icon}")
    install(FILES "${icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder})
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${telva_icons})
