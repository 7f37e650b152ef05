#!/bin/sh
# check-package.sh DEB
# Checks a built package with lintian, the Debian package checker: any error or warning fails.
# Installs lintian first when it is missing (as root, or through sudo).
set -eu
deb=$1

if ! command -v lintian >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installiere: lintian" >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends lintian >/dev/null
fi

status=0
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || status=$?
# Root gets a reminder that lintian need not run as root; it says nothing about the package.
printf '%s\n' "$report" | grep -v '^running with root privileges is not recommended!$' || true
if [ "$status" -ne 0 ]; then
    echo "lintian: $(basename "$deb") hat Fehler oder Warnungen" >&2
    exit 1
fi
echo "lintian: $(basename "$deb") ohne Fehler und Warnungen"
