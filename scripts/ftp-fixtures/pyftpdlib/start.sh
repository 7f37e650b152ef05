#!/bin/bash
# Starts the pyftpdlib fixture (server.py) on 127.0.0.1. See ../common.sh for the variables.
# Started as root it drops to the user $FTP_USER, like the other servers' sessions, so that file
# permissions count; started by another user it runs as that user.
# Fault-injection flags of server.py go in PYFTPDLIB_ARGS, e.g.
#   PYFTPDLIB_ARGS="--broken MDTM --dos-list --cut-after 65536"
set -euo pipefail
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init pyftpdlib 22240 31300 "pyftpdlib-server.py"
prepare_start
run_as=()
if is_root; then
  ensure_user
  run_as=(setpriv --reuid="$FTP_UID" --regid="$FTP_GID" --clear-groups --)
fi
args=(--port "$FTP_PORT" --pasv "$FTP_PASV_MIN-$FTP_PASV_MAX" --root "$FTP_DATA"
      --user "$FTP_USER" --password "$FTP_PASS" --tls "$FTP_TLS" --log "$FTP_LOG")
if [ "$FTP_TLS" != off ]; then
  make_cert
  args+=(--cert "$FTP_STATE/cert.pem" --key "$FTP_STATE/key.pem")
fi
# shellcheck disable=SC2206  # flags split on blanks on purpose
if [ -n "${PYFTPDLIB_ARGS:-}" ]; then args+=($PYFTPDLIB_ARGS); fi
# a copy in the state folder, which $FTP_USER can read even when the checkout is private
install -m 644 "$FTP_FIXTURE_DIR/pyftpdlib/server.py" "$FTP_STATE/pyftpdlib-server.py"
touch "$FTP_LOG"
if is_root; then
  chown "$FTP_UID:$FTP_GID" "$FTP_LOG"
  [ "$FTP_TLS" = off ] || chown "$FTP_UID:$FTP_GID" "$FTP_STATE/key.pem"
fi
# Debian's interpreter: the python3-pyftpdlib and python3-openssl packages are installed for it
launch_server "${run_as[@]}" /usr/bin/python3 "$FTP_STATE/pyftpdlib-server.py" "${args[@]}"
