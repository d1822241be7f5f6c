# Installing: the program directory's read-only parts under lib/vindaro, launchers in bin, desktop
# entries, icons and AppStream data in share. The user's files (database, settings, module copy)
# are made per user on first start (app/store/programdirectory.h).
include(GNUInstallDirs)

set(VINDARO_INSTALL_DIR lib/vindaro)

foreach(program kor alarm)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${VINDARO_INSTALL_DIR})
    endif()
endforeach()
foreach(module rules webengine)
    if(TARGET ${module})
        install(TARGETS ${module} LIBRARY DESTINATION ${VINDARO_INSTALL_DIR})
    endif()
endforeach()
install(DIRECTORY data/Html data/help DESTINATION ${VINDARO_INSTALL_DIR})
install(FILES data/schema.sql data/rules.ini DESTINATION ${VINDARO_INSTALL_DIR})
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/data/alarm.wav)
    install(FILES data/alarm.wav DESTINATION ${VINDARO_INSTALL_DIR})
endif()
# Tells the programs that they run installed: the user's files go to the per-user directory.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/vindaro.installed "")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vindaro.installed DESTINATION ${VINDARO_INSTALL_DIR})

foreach(pair "vindaro:kor" "klaxira:alarm")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 launcher)
    list(GET pair 1 VINDARO_PROGRAM)
    configure_file(data/desktop/vindaro.in ${CMAKE_CURRENT_BINARY_DIR}/launchers/${launcher} @ONLY)
    install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/launchers/${launcher} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(FILES data/desktop/de.norviksoft.Vindaro.desktop data/desktop/de.norviksoft.Klaxira.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Where the release publishes docs/screenshots; software centres show the pictures from there.
set(VINDARO_SCREENSHOT_URL "https://norviksoft.de/vindaro/screenshots"
    CACHE STRING "Public address of the folder that holds the pictures of docs/screenshots")
configure_file(data/desktop/de.norviksoft.Vindaro.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/de.norviksoft.Vindaro.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/de.norviksoft.Vindaro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon vindaro klaxira)
    install(FILES data/icons/${icon}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES data/icons/${icon}-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
            RENAME ${icon}.png)
endforeach()

# The Debian package (scripts/package). Dependencies come from the shared libraries the programs
# link; Qt plug-ins are loaded at run time and no library names them, so they are listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vindaro)
set(CPACK_PACKAGE_VENDOR "Norvik Soft")
set(CPACK_PACKAGE_CONTACT "Norvik Soft <vindaro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Search, keep and watch articles on the German eBay site")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
include(CPack)
