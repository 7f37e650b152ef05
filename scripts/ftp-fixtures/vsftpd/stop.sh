#!/bin/bash
# Stops the vsftpd fixture of the same FTP_PORT / FTP_STATE, with its sessions.
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init vsftpd 22210 31000 "vsftpd"
fixture_stop
