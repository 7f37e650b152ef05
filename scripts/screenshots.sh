#!/usr/bin/env bash
# Pictures of the window's pages at 100 % and 200 % scale, drawn under a virtual display
# (Xvfb) from a private store, into docs/screenshots/. Look at every picture after a change of
# a page: clipped texts and overlapping controls show at once, and most often at 200 %.
#
#   scripts/screenshots.sh [BUILD_FOLDER]      (default: build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
tool=$build/src/shell/gui/tools/quillav_screenshots
out=$root/docs/screenshots

if [ ! -x "$tool" ]; then
    echo "Fehlt: $tool (cmake --build --preset default --target quillav_screenshots)" >&2
    exit 1
fi
mkdir -p "$out"

session=$(mktemp -d)
trap 'rm -rf "$session"' EXIT
mkdir -m 0700 "$session/runtime"

for scale in 1 2; do
    env -i PATH="$PATH" HOME="$session" XDG_RUNTIME_DIR="$session/runtime" \
        XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data" \
        QUILLAV_SETTINGS="$session/settings.db" LANG=de_DE.UTF-8 \
        QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x900x24" "$tool" "$out" "-$((scale * 100))"
done

# Smaller files without any loss: fewer colours where a page has few.
if command -v optipng >/dev/null; then
    optipng -quiet -o2 "$out"/*.png
fi
ls -l "$out"
