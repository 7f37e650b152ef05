#!/usr/bin/env bash
# Builds everything and runs every test: the normal build first, the whole suite once more in
# a German user's time zone and language (window tests included), then the engine's tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer. Installs what is missing first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh

cmake --preset default
cmake --build --preset default
ctest --preset default
# No test may depend on the caller's time zone or language (LC_ALL would hide LANG).
env -u LC_ALL TZ=Europe/Berlin LANG=de_DE.UTF-8 ctest --preset default

cmake --preset asan
cmake --build --preset asan
ctest --preset asan
