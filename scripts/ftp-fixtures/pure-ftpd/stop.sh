#!/bin/bash
# Stops the pure-ftpd fixture of the same FTP_PORT / FTP_STATE, with its sessions.
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init pure-ftpd 22220 31100 "pure-ftpd"
fixture_stop
