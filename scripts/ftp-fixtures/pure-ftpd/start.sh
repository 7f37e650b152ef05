#!/bin/bash
# Starts pure-ftpd as a test fixture on 127.0.0.1 with one virtual user (PureDB) mapped to the
# uid of the local user $FTP_USER. See ../common.sh for the variables. Extra command-line flags
# may be given in PUREFTPD_EXTRA (e.g. "-D" to list dot files).
set -euo pipefail
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
fixture_init pure-ftpd 22220 31100 "pure-ftpd"
require_root
bin=$(server_binary pure-ftpd)
prepare_start
ensure_user
# the privilege-separation user compiled into Debian's build
if ! id -u _pure-ftpd >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin _pure-ftpd
fi
mkdir -p /var/run/pure-ftpd
# The passwd line carries a SHA-512 crypt hash: the argon2id hash that "pure-pw useradd" makes
# costs about 2 s of CPU per login.
echo "$FTP_USER:$(openssl passwd -6 "$FTP_PASS"):$FTP_UID:$FTP_GID::$FTP_DATA/./::::::::::::" \
  >"$FTP_STATE/pureftpd.passwd"
chmod 600 "$FTP_STATE/pureftpd.passwd"
rm -f "$FTP_STATE/pureftpd.pdb"
"$QUILLAV_FTP_PREFIX/usr/bin/pure-pw" mkdb "$FTP_STATE/pureftpd.pdb" -f "$FTP_STATE/pureftpd.passwd"
# -E no anonymous, -A chroot everyone, -H no DNS look-ups, -u 1 allow system uids,
# -f none no syslog; the transfer log goes to the state folder
args=(-S "127.0.0.1,$FTP_PORT" -p "$FTP_PASV_MIN:$FTP_PASV_MAX" -P 127.0.0.1
      -l "puredb:$FTP_STATE/pureftpd.pdb" -E -A -H -u 1 -f none -O "clf:$FTP_STATE/transfer.log")
case $FTP_TLS in
  off) args+=(-Y 0) ;;
  explicit) make_cert; args+=(-Y 1 -2 "$FTP_STATE/combined.pem") ;;
  required) make_cert; args+=(-Y 2 -2 "$FTP_STATE/combined.pem") ;;
esac
# shellcheck disable=SC2206  # flags split on blanks on purpose
if [ -n "${PUREFTPD_EXTRA:-}" ]; then args+=($PUREFTPD_EXTRA); fi
launch_server "$bin" "${args[@]}"
