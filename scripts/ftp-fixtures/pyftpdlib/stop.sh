#!/bin/bash
# Stops the pyftpdlib fixture of the same FTP_PORT / FTP_STATE.
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init pyftpdlib 22240 31300 "pyftpdlib-server.py"
fixture_stop
