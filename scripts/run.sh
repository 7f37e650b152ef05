#!/usr/bin/env bash
# Builds the programs and starts the window quillav. With arguments it runs quillav-cli with
# them instead (scripts/run.sh list, scripts/run.sh run sync NAME, ...).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh >&2
cmake --preset default >/dev/null

if [ $# -gt 0 ]; then
    cmake --build --preset default --target quillav-cli >/dev/null
    exec "$root/build/src/cli/quillav-cli" "$@"
fi

cmake --build --preset default --target quillav quillav-cli >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<TEXT
Dieser Rechner hat keine Anzeige (DISPLAY und WAYLAND_DISPLAY sind leer): das Fenster
quillav kann hier nicht erscheinen.

  Fenster in einer virtuellen Anzeige:  xvfb-run -a $root/build/src/window/quillav
  ohne Fenster, auf der Kommandozeile:  scripts/run.sh list
                                        scripts/run.sh run sync NAME
                                        scripts/run.sh --help
TEXT
    exit 1
fi
exec "$root/build/src/window/quillav"
