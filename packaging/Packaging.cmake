# Installation under GNUInstallDirs and the Debian package built from it by CPack (scripts/package).
# The installed programs find their read-only files in ../share/frontdesk beside their own folder and
# keep the user's installation folder under $XDG_DATA_HOME (core/settings/Installation).
include(GNUInstallDirs)
# Folders as a package has them, whatever the umask of the one who builds it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(FRONTDESK_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/frontdesk)
# A private folder: the virtual encoder is loaded by path (the EncoderLib setting), never linked.
set(FRONTDESK_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/frontdesk)

set(frontdesk_programs frontdesk-cli cardsim)
foreach(program frontdesk frontdesk-server)
    if(TARGET ${program})
        list(APPEND frontdesk_programs ${program})
    endif()
endforeach()
install(TARGETS ${frontdesk_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS frontdesk_virtual_encoder LIBRARY DESTINATION ${FRONTDESK_LIB_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Lang ${PROJECT_SOURCE_DIR}/resources/templates
    DESTINATION ${FRONTDESK_SHARE_DIR})

if(TARGET frontdesk)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/frontdesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/frontdesk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Manual pages and the package's documents, compressed as Debian's policy wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(frontdesk_pages frontdesk.1 frontdesk-cli.1 cardsim.1)
set(frontdesk_compressed)
foreach(page ${frontdesk_pages})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page} ${CMAKE_CURRENT_BINARY_DIR}/man/${page} @ONLY)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz
        COMMAND ${GZIP_PROGRAM} -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/man/${page}
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/${page})
    list(APPEND frontdesk_compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
list(APPEND frontdesk_compressed ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_target(frontdesk_package_files ALL DEPENDS ${frontdesk_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME frontdesk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frontdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Front desk developers <frontdesk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front desk of a hotel with contactless-card door locks")
set(CPACK_PACKAGE_DESCRIPTION
    "Issues and reads the guest, staff and function cards of the hotel's door
locks, keeps the rooms, operators and card-issue log, and prints the reports.
With frontdesk-cli for scripts and cardsim, the virtual card encoder and door
locks for use without an encoder.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the linker cannot see: Qt's plugins for the database, the display and the images.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pcscd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
