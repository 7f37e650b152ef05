# The Debian package: the three programs, the task template and the user guide in one program
# folder, the two programs of the user on the search path, a menu entry and the icon; the
# manual pages, changelog and copyright file come from PackageDocuments.cmake.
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

# The maker's name, mail and web address: taken from the one place the window shows them.
file(READ ${PROJECT_SOURCE_DIR}/src/window/maker_contact.h maker_contact)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/src/window/maker_contact.h)
function(quillav_maker_value constant out)
    if(NOT maker_contact MATCHES "${constant}\\[\\] = \"([^\"]+)\"")
        message(FATAL_ERROR "maker_contact.h: ${constant} not found")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
quillav_maker_value(kMakerName maker_name)
quillav_maker_value(kMakerEmail maker_email)
quillav_maker_value(kMakerWebAddress maker_web)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillav)
set(CPACK_PACKAGE_VENDOR "${maker_name}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's limits: at most 80 characters for the summary and for each line below it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "FTP backups into ZIP archives and folder synchronisation with FTP servers")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillaverendorix keeps a user's files safe between the local computer and\n\
FTP servers. Backup tasks download remote files into local ZIP archives\n\
(generations, update backups, AES-256, every archive verified);\n\
synchronisation tasks mirror a folder tree one way between a local folder\n\
and an FTP server. Tasks run by hand or by schedule. The user interface is\n\
German; quillav-cli runs the stored tasks without a desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maker_name} <${maker_email}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${maker_web}")
# The libraries the programs link, as the system's packages name them (libqt6svg6 among them,
# which also holds the SVG icon engine).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library link names it: Qt's German texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Opening the guide, reports and the downloaded update goes through the desktop's handlers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

include(${CMAKE_CURRENT_LIST_DIR}/PackageDocuments.cmake)
