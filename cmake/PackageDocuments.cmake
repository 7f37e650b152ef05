# The documents a Debian package carries: a manual page for each program, made from the help
# texts in src/cli/help, the changelog and the copyright file. Compressed with gzip -9n (no
# name, no time), so that the same sources always give the same bytes.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(documents_dir ${CMAKE_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})

# The manual pages carry the date of the newest changelog entry, as 2026-12-13.
file(STRINGS ${changelog} changelog_trailers REGEX "^ -- ")
list(GET changelog_trailers 0 newest_trailer)
if(NOT newest_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/changelog: no date in \"${newest_trailer}\"")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 101")
math(EXPR day "${CMAKE_MATCH_1} + 100")
string(SUBSTRING ${month} 1 2 month)
string(SUBSTRING ${day} 1 2 day)
set(release_date ${CMAKE_MATCH_3}-${month}-${day})

set(manual_pages)
foreach(program quillav quillav-cli Ombrelquist)
    set(page ${documents_dir}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${documents_dir}/man
        COMMAND quillav_manual_page ${program} ${release_date}
                "Quillaverendorix ${PROJECT_VERSION}" ${page}
        COMMAND gzip -9nf ${page}
        DEPENDS quillav_manual_page
        COMMENT "Erstelle die Handbuchseite ${program}.1"
        VERBATIM)
    list(APPEND manual_pages ${page}.gz)
endforeach()

add_custom_command(OUTPUT ${documents_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${changelog} ${documents_dir}/changelog
    COMMAND gzip -9nf ${documents_dir}/changelog
    DEPENDS ${changelog}
    VERBATIM)
add_custom_target(quillav_package_documents ALL
    DEPENDS ${manual_pages} ${documents_dir}/changelog.gz)

# The programs speak German only, so their one manual is the one every locale finds.
install(FILES ${manual_pages} DESTINATION share/man/man1)
install(FILES ${documents_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/${CPACK_PACKAGE_NAME})
