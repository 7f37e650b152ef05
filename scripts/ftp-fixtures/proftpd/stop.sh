#!/bin/bash
# Stops the proftpd fixture of the same FTP_PORT / FTP_STATE, with its sessions.
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init proftpd 22230 31200 "proftpd"
fixture_stop
