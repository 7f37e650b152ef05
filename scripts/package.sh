#!/usr/bin/env bash
# Builds the Debian package quillav_<version>_amd64.deb in build/ and checks it with lintian
# (install it with `sudo apt-get install ./build/quillav_*.deb`). Installs what is missing first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target quillav quillav-cli Ombrelquist quillav_package_documents
(cd build && cpack -G DEB)
packaging/check-package.sh build/quillav_*.deb >&2
ls build/quillav_*.deb
