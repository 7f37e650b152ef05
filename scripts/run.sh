#!/usr/bin/env bash
# Builds the program and starts it. Arguments go to the program; without any it lists the
# stored tasks.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target quillav-cli >/dev/null

if [ $# -eq 0 ]; then
    set -- list
fi
exec "$root/build/src/cli/quillav-cli" "$@"
