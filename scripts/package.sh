#!/usr/bin/env bash
# Builds the Debian package quillav_<version>_amd64.deb in build/ (install it with
# `sudo apt-get install ./build/quillav_*.deb`). Installs what is missing first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target quillav quillav-cli Ombrelquist
(cd build && cpack -G DEB)
ls build/quillav_*.deb
