# Real FTP servers on 127.0.0.1 as CTest fixtures, run by the scripts in scripts/ftp-fixtures
# (install them once per machine with scripts/ftp-fixtures/install.sh; starting needs root).
#
#   quillav_require_ftp_servers(<test-target> SERVERS <server>...)
#
# <server> is vsftpd, pure-ftpd, proftpd, pyftpdlib or pyftpdlib-nomdtm (pyftpdlib without
# MDTM: a server that gives no file times). For each server kind, once for the whole build, it
# adds the tests ftp_fixture_start_<server> (FIXTURES_SETUP ftp_<server>) and
# ftp_fixture_stop_<server> (FIXTURES_CLEANUP ftp_<server>). The server listens on a fixed port
# with explicit TLS and serves an emptied folder. Every test of <test-target> requires those
# fixtures and gets in its environment (read by tests/support/ftp_test_server.h):
#   QUILLAV_TEST_<SERVER>_PORT, QUILLAV_TEST_<SERVER>_DATA (served folder),
#   QUILLAV_TEST_<SERVER>_CERT (certificate PEM), QUILLAV_TEST_FTP_USER, QUILLAV_TEST_FTP_PASS
# with <SERVER> upper-cased and '-' written '_'.
#
# gtest_discover_tests() makes the tests only at build time, and its PROPERTIES cannot carry
# list values such as several environment entries. So this function must be called after
# gtest_discover_tests(<test-target>) and adds a CTest include file that sets the properties on
# the discovered list <test-target>_TESTS. (gtest leaves tests with '[' or ']' in their names out
# of that list.) quillav_add_test(... FTP_SERVERS <server>...) calls it.

set(QUILLAV_FTP_PORT_BASE 22200 CACHE STRING
    "Control ports of the FTP test servers: base + 10 (vsftpd), + 20, + 30, + 40 (pyftpdlib), + 50")
set(QUILLAV_FTP_PASV_BASE 31000 CACHE STRING
    "Passive port ranges of the FTP test servers: 50 ports from base, base + 100, ...")
set(QUILLAV_FTP_PREFIX /opt/quillav-ftp-fixtures CACHE PATH
    "Where scripts/ftp-fixtures/install.sh unpacked the FTP servers")

set(_QUILLAV_FTP_SERVERS vsftpd pure-ftpd proftpd pyftpdlib pyftpdlib-nomdtm)
# A variant runs another server's scripts with fault flags of its own.
set(_QUILLAV_FTP_SCRIPT_pyftpdlib-nomdtm pyftpdlib)
set(_QUILLAV_FTP_ARGS_pyftpdlib-nomdtm "PYFTPDLIB_ARGS=--disable MDTM")
# vsftpd negotiates TLS 1.3; pyftpdlib stops at 1.2, so the client is tested on both.
set(_QUILLAV_FTP_ARGS_pyftpdlib "PYFTPDLIB_ARGS=--tls-max 1.2")
cmake_path(SET _QUILLAV_FTP_SCRIPTS NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../../scripts/ftp-fixtures")
set(_QUILLAV_FTP_USER ftptest)
set(_QUILLAV_FTP_PASS ftptest-pw)

# Port, passive range, state folder and environment prefix of one server kind, as
# <out>_PORT, <out>_PASV_MIN, <out>_STATE, <out>_ENV.
function(_quillav_ftp_server_layout server out)
    list(FIND _QUILLAV_FTP_SERVERS "${server}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "Unknown FTP test server '${server}' (known: ${_QUILLAV_FTP_SERVERS})")
    endif()
    math(EXPR port "${QUILLAV_FTP_PORT_BASE} + 10 * (${index} + 1)")
    math(EXPR pasvMin "${QUILLAV_FTP_PASV_BASE} + 100 * ${index}")
    string(TOUPPER "${server}" env)
    string(REPLACE "-" "_" env "${env}")
    set(${out}_PORT ${port} PARENT_SCOPE)
    set(${out}_PASV_MIN ${pasvMin} PARENT_SCOPE)
    # Below /tmp, not the build tree: the sessions run as the fixture user, who needs o+x on
    # every parent of the served folder, and a checkout may well sit in a private folder.
    set(${out}_STATE /tmp/quillav-ftp-${port}-${server} PARENT_SCOPE)
    set(${out}_ENV QUILLAV_TEST_${env} PARENT_SCOPE)
endfunction()

# The start and stop tests of one server kind, added once however many suites need it.
function(_quillav_add_ftp_fixture server)
    get_property(added GLOBAL PROPERTY QUILLAV_FTP_FIXTURE_${server})
    if(added)
        return()
    endif()
    set_property(GLOBAL PROPERTY QUILLAV_FTP_FIXTURE_${server} TRUE)
    _quillav_ftp_server_layout(${server} layout)
    set(environment
        QUILLAV_FTP_PREFIX=${QUILLAV_FTP_PREFIX}
        FTP_PORT=${layout_PORT}
        FTP_PASV_MIN=${layout_PASV_MIN}
        FTP_STATE=${layout_STATE}
        FTP_USER=${_QUILLAV_FTP_USER}
        FTP_PASS=${_QUILLAV_FTP_PASS}
        FTP_TLS=explicit
        FTP_DATA_RESET=1
        ${_QUILLAV_FTP_ARGS_${server}})
    set(scripts ${server})
    if(DEFINED _QUILLAV_FTP_SCRIPT_${server})
        set(scripts ${_QUILLAV_FTP_SCRIPT_${server}})
    endif()
    add_test(NAME ftp_fixture_start_${server}
        COMMAND bash ${_QUILLAV_FTP_SCRIPTS}/${scripts}/start.sh)
    set_tests_properties(ftp_fixture_start_${server} PROPERTIES
        FIXTURES_SETUP ftp_${server} ENVIRONMENT "${environment}" LABELS ftp TIMEOUT 60)
    add_test(NAME ftp_fixture_stop_${server}
        COMMAND bash ${_QUILLAV_FTP_SCRIPTS}/${scripts}/stop.sh)
    set_tests_properties(ftp_fixture_stop_${server} PROPERTIES
        FIXTURES_CLEANUP ftp_${server} ENVIRONMENT "${environment}" LABELS ftp TIMEOUT 60)
endfunction()

function(quillav_require_ftp_servers target)
    cmake_parse_arguments(ARG "" "" "SERVERS" ${ARGN})
    if(NOT ARG_SERVERS)
        message(FATAL_ERROR "quillav_require_ftp_servers(${target}) names no SERVERS")
    endif()
    get_property(done TARGET ${target} PROPERTY QUILLAV_FTP_SERVERS SET)
    if(done)
        message(FATAL_ERROR "quillav_require_ftp_servers(${target}) called twice: name all servers at once")
    endif()
    set_property(TARGET ${target} PROPERTY QUILLAV_FTP_SERVERS ${ARG_SERVERS})

    set(fixtures "")
    set(locks "")
    set(environment
        QUILLAV_TEST_FTP_USER=set:${_QUILLAV_FTP_USER}
        QUILLAV_TEST_FTP_PASS=set:${_QUILLAV_FTP_PASS})
    foreach(server IN LISTS ARG_SERVERS)
        _quillav_add_ftp_fixture(${server})
        _quillav_ftp_server_layout(${server} layout)
        list(APPEND fixtures ftp_${server})
        # pyftpdlib 1.5.7 sometimes stops answering (EPSV, STOR, a data TLS handshake) when
        # several sessions use it at once; its tests take turns. vsftpd copes.
        if(server MATCHES "^pyftpdlib")
            list(APPEND locks ftp_${server})
        endif()
        list(APPEND environment
            ${layout_ENV}_PORT=set:${layout_PORT}
            ${layout_ENV}_DATA=set:${layout_STATE}/data
            ${layout_ENV}_CERT=set:${layout_STATE}/cert.pem)
    endforeach()

    if(TEST ${target})
        # A test made by add_test() (a QTest suite) exists already; CTest would run an include
        # file before the test's own definition, so its properties are set here.
        set_tests_properties(${target} PROPERTIES
            FIXTURES_REQUIRED "${fixtures}"
            RESOURCE_LOCK "${locks}"
            ENVIRONMENT_MODIFICATION "${environment}")
        return()
    endif()

    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_ftp_servers.cmake")
    file(WRITE "${include_file}"
        "# Generated by quillav_require_ftp_servers(); runs after gtest's discovered-test list.\n"
        "if(NOT \"\${${target}_TESTS}\" STREQUAL \"\")\n"
        "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
        "    FIXTURES_REQUIRED [==[${fixtures}]==]\n"
        "    RESOURCE_LOCK [==[${locks}]==]\n"
        "    ENVIRONMENT_MODIFICATION [==[${environment}]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
