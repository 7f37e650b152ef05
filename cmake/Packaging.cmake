# The Debian package: the three programs, the task template and the user guide in one program
# folder, the two programs of the user on the search path, a menu entry and the icon.
set(QUILLAV_PROGRAM_DIR lib/quillaverendorix)

install(TARGETS quillav quillav-cli Ombrelquist RUNTIME DESTINATION ${QUILLAV_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/logon_helper/quillavtask.xml
        DESTINATION ${QUILLAV_PROGRAM_DIR})
install(FILES $<TARGET_FILE_DIR:quillav>/hilfe.pdf DESTINATION ${QUILLAV_PROGRAM_DIR} OPTIONAL)

# Links rather than copies: the programs find the guide and the helper in their own folder.
foreach(program quillav quillav-cli)
    set(link ${CMAKE_BINARY_DIR}/package-links/${program})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-links)
    file(CREATE_LINK ../${QUILLAV_PROGRAM_DIR}/${program} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION bin)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/quillaverendorix.desktop
        DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quillav.svg
        DESTINATION share/icons/hicolor/scalable/apps OPTIONAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillav)
set(CPACK_PACKAGE_VENDOR "KELTRA Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Backs up FTP server files into ZIP archives and synchronises folders with FTP servers")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillaverendorix runs backup tasks (remote files into ZIP archives, with generations,\n\
update backups and AES-256) and synchronisation tasks (one-way mirrors between a local\n\
folder and an FTP server) by hand or by schedule. German user interface; quillav-cli runs\n\
stored tasks without a desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KELTRA Software <support@keltra.de>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.keltra.de/quillaverendorix/")
# The libraries the programs link, as the system's packages name them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so no library link names them: the SVG icon engine (program icon).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4)")
# Opening the guide, reports and the downloaded update goes through the desktop's handlers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
