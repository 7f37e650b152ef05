#!/bin/bash
# Installs what the FTP test fixtures need, without starting or enabling any system service.
#
# vsftpd, pure-ftpd and proftpd-core all "Conflict: ftp-server" in Debian, so they cannot be
# dpkg-installed side by side: their .debs are fetched with `apt-get download` and unpacked with
# `dpkg-deb -x` into $QUILLAV_FTP_PREFIX (default /opt/quillav-ftp-fixtures). No maintainer
# script runs, so nothing is started. Their shared libraries, pyftpdlib and the tools the start
# scripts call are installed as ordinary packages.
#
# Idempotent and non-interactive. Checks need no privileges; only when something is missing does
# it become root (through sudo when not root already), run `apt-get update` once and install.
set -euo pipefail
PREFIX=${QUILLAV_FTP_PREFIX:-/opt/quillav-ftp-fixtures}
SERVER_DEBS=(vsftpd pure-ftpd pure-ftpd-common proftpd-core proftpd-mod-crypto)
# Runtime libraries of the three unpacked servers, pyftpdlib with TLS, and the tools that
# common.sh uses (openssl, chpasswd/useradd, runuser/setpriv/flock/setsid, pgrep).
SYSTEM_PKGS=(python3-pyftpdlib python3-openssl openssl passwd login util-linux procps
             libcap2 libwrap0 libpam0g libpam-modules libpam-runtime libsodium23 libssl3 libcrypt1
             libacl1 libidn2-0 libhiredis0.14 libmemcached11 libmemcachedutil2 libpcre2-8-0
             libpcre2-posix3 libncursesw6 zlib1g)
SERVER_FILES=(usr/sbin/vsftpd usr/sbin/pure-ftpd usr/bin/pure-pw usr/sbin/proftpd
              usr/lib/proftpd/mod_tls.so usr/lib/proftpd/mod_site_misc.so)

missing_pkgs() {
  # dpkg-query prints nothing for a package it has never heard of: treat those as missing too
  local installed
  installed=$(dpkg-query -W -f '${Package} ${db:Status-Status}\n' "${SYSTEM_PKGS[@]}" 2>/dev/null |
              awk '$2 == "installed" { print $1 }')
  for p in "${SYSTEM_PKGS[@]}"; do
    grep -qx "$p" <<<"$installed" || echo "$p"
  done
}

servers_unpacked() {
  for f in "${SERVER_FILES[@]}"; do [ -e "$PREFIX/$f" ] || return 1; done
}

unresolved_libs() {
  for b in usr/sbin/vsftpd usr/sbin/pure-ftpd usr/sbin/proftpd; do
    ldd "$PREFIX/$b" 2>/dev/null | sed -n "s|^\s*\(\S*\) => not found|$b: \1|p"
  done
}

todo_pkgs=$(missing_pkgs)
if [ -z "$todo_pkgs" ] && servers_unpacked && [ -z "$(unresolved_libs)" ]; then
  echo "FTP fixture servers already present in $PREFIX"
  exit 0
fi

if [ "$(id -u)" != 0 ]; then
  exec sudo -n env QUILLAV_FTP_PREFIX="$PREFIX" bash "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
APT=(apt-get -q -o DPkg::Lock::Timeout=600)
"${APT[@]}" update -qq
if [ -n "$todo_pkgs" ]; then
  # shellcheck disable=SC2086  # one package name per word
  "${APT[@]}" install -y -qq --no-install-recommends $todo_pkgs >/dev/null
fi
if ! servers_unpacked; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # apt downloads as its sandbox user, who must be able to write here
  if id -u _apt >/dev/null 2>&1; then chown _apt "$tmp"; else chmod 777 "$tmp"; fi
  (cd "$tmp" && "${APT[@]}" download "${SERVER_DEBS[@]}" >/dev/null)
  mkdir -p "$PREFIX"
  for deb in "$tmp"/*.deb; do dpkg-deb -x "$deb" "$PREFIX"; done
fi

if [ -n "$(unresolved_libs)" ]; then
  echo "FTP fixture servers in $PREFIX lack libraries:" >&2
  unresolved_libs >&2
  exit 1
fi
echo "FTP fixture servers unpacked in $PREFIX"
