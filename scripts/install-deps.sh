#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need, and the
# German locale the regional-format tests use. Idempotent and non-interactive: when everything
# is present it changes nothing and does not touch the network.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
    build-essential cmake ninja-build pkg-config git dpkg-dev file
    clang-format
    libsqlite3-dev sqlite3
    libsystemd-dev
    libssl-dev openssl
    libasio-dev
    libzip-dev
    zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    locales
    p7zip-full zip unzip
    python3
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n libgl-dev
    xvfb xauth x11-apps fonts-dejavu-core poppler-utils optipng
    libpugixml-dev
    trayer
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installiere: ${missing[*]}"
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The C library formats German dates only with the locale generated.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
fi

if [ -x "$here/ftp-fixtures/install.sh" ]; then
    "$here/ftp-fixtures/install.sh"
fi
