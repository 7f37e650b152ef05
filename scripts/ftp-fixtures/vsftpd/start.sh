#!/bin/bash
# Starts vsftpd as a test fixture on 127.0.0.1; sessions log in as the local user $FTP_USER
# through PAM. See ../common.sh for the variables. Extra vsftpd.conf lines may be given in
# VSFTPD_EXTRA (e.g. "require_ssl_reuse=NO").
set -euo pipefail
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init vsftpd 22210 31000 "vsftpd"
require_root
bin=$(server_binary vsftpd)
prepare_start
ensure_user
mkdir -p "$FTP_STATE/empty"
chmod 755 "$FTP_STATE/empty"
conf=$FTP_STATE/vsftpd.conf
sed -e "s|@PORT@|$FTP_PORT|; s|@STATE@|$FTP_STATE|g; s|@LOG@|$FTP_LOG|; s|@DATA@|$FTP_DATA|g" \
    -e "s|@PASV_MIN@|$FTP_PASV_MIN|; s|@PASV_MAX@|$FTP_PASV_MAX|; s|@PAM@|quillav-ftp-fixture|g" \
    "$FTP_FIXTURE_DIR/vsftpd/vsftpd.conf.in" >"$conf"
if [ "$FTP_TLS" != off ]; then
  make_cert
  required=NO
  [ "$FTP_TLS" = required ] && required=YES
  cat >>"$conf" <<EOT
ssl_enable=YES
rsa_cert_file=$FTP_STATE/cert.pem
rsa_private_key_file=$FTP_STATE/key.pem
ssl_ciphers=HIGH
allow_anon_ssl=NO
force_local_logins_ssl=$required
force_local_data_ssl=$required
# the data connection must resume the control connection's TLS session (vsftpd's default)
require_ssl_reuse=YES
EOT
fi
if [ -n "${VSFTPD_EXTRA:-}" ]; then printf '%s\n' "$VSFTPD_EXTRA" >>"$conf"; fi
# vsftpd insists on a root-owned config file
launch_server "$bin" "$conf"
