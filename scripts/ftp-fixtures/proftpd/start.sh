#!/bin/bash
# Starts proftpd as a test fixture on 127.0.0.1 with one virtual user (AuthUserFile) mapped to
# the uid of the local user $FTP_USER. See ../common.sh for the variables. Optional:
# PROFTPD_TLSOPTIONS (e.g. "NoSessionReuseRequired"), PROFTPD_EXTRA (extra config lines).
set -euo pipefail
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init proftpd 22230 31200 "proftpd"
require_root
bin=$(server_binary proftpd)
prepare_start
ensure_user
conf=$FTP_STATE/proftpd.conf
group=$(id -gn "$FTP_USER")
sed -e "s|@PORT@|$FTP_PORT|; s|@STATE@|$FTP_STATE|g; s|@LOG@|$FTP_LOG|; s|@PREFIX@|$QUILLAV_FTP_PREFIX|" \
    -e "s|@PASV_MIN@|$FTP_PASV_MIN|; s|@PASV_MAX@|$FTP_PASV_MAX|; s|@USER@|$FTP_USER|; s|@GROUP@|$group|" \
    "$FTP_FIXTURE_DIR/proftpd/proftpd.conf.in" >"$conf"
echo "$FTP_USER:$(openssl passwd -6 "$FTP_PASS"):$FTP_UID:$FTP_GID::$FTP_DATA:/bin/false" >"$FTP_STATE/ftpd.passwd"
echo "$group:x:$FTP_GID:" >"$FTP_STATE/ftpd.group"
chmod 600 "$FTP_STATE/ftpd.passwd"
if [ "$FTP_TLS" != off ]; then
  make_cert
  required=off
  [ "$FTP_TLS" = required ] && required=on
  cat >>"$conf" <<EOT
<IfModule mod_tls.c>
  TLSEngine                on
  TLSLog                   $FTP_STATE/tls.log
  TLSProtocol              TLSv1.2 TLSv1.3
  TLSRSACertificateFile    $FTP_STATE/cert.pem
  TLSRSACertificateKeyFile $FTP_STATE/key.pem
  TLSVerifyClient          off
  TLSRenegotiate           none
  TLSRequired              $required
  ${PROFTPD_TLSOPTIONS:+TLSOptions $PROFTPD_TLSOPTIONS}
</IfModule>
EOT
fi
if [ -n "${PROFTPD_EXTRA:-}" ]; then printf '%s\n' "$PROFTPD_EXTRA" >>"$conf"; fi
# -n: stay in the foreground, -q: quiet
launch_server "$bin" -n -q -c "$conf"
