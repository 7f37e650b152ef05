#!/usr/bin/env bash
# Pictures of the window's pages and of the whole window at 100 % and 200 % scale, drawn under
# a virtual display (Xvfb) from a private store, into docs/screenshots/. Look at every picture
# after a change of a page: clipped texts and overlapping controls show at once, and most often
# at 200 %.
#
#   scripts/screenshots.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
#                       (default: build, docs/screenshots)
#
# The screen is 1280x1024: at 200 % the window has to fit into 640 by 512.
# The execution page is drawn during a real synchronisation run against a vsftpd on 127.0.0.1,
# started here with the test fixture's scripts (as root, after scripts/ftp-fixtures/install.sh);
# SCREENSHOT_FTP_PORT and SCREENSHOT_FTP_PASV_MIN choose its ports (default 22290, 31900).
# The pictures show the folders a user would have (/home/anna/Bilder/...): the tool runs in a
# mount namespace of its own where a private folder stands in for /home/anna (unshare); where
# the system allows none, they show the private folder's path instead.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
tool=$build/src/window/tools/quillav_screenshots
out=${2:-$root/docs/screenshots}

if [ ! -x "$tool" ]; then
    echo "Fehlt: $tool (cmake --build --preset default --target quillav_screenshots)" >&2
    exit 1
fi
mkdir -p "$out"

session=$(mktemp -d)
mkdir -m 0700 "$session/runtime" "$session/tmp"
mkdir -p "$session/anna" "$session/homes"
# Runs a command with /home/anna standing for "$session/anna", the other homes reachable as
# before (the build and docs/screenshots may lie below one of them).
in_home() {
    unshare --user --map-root-user --mount sh -c '
        session=$1; shift
        mount --bind /home "$session/homes" &&
        mount -t tmpfs -o mode=0755 tmpfs /home &&
        for entry in "$session"/homes/*; do
            [ ! -e "$entry" ] || [ "${entry##*/}" = anna ] || ln -s "$entry" "/home/${entry##*/}"
        done &&
        mkdir /home/anna && mount --bind "$session/anna" /home/anna &&
        exec "$@"' sh "$session" "$@"
}
home=/home/anna
if ! in_home true 2>/dev/null; then
    echo "Kein eigener Namensraum (unshare): die Bilder zeigen $session/anna" >&2
    home=$session/anna
    in_home() { "$@"; }
fi

# The fixture's own environment (tests/support/ftp_fixtures.cmake); each scale gets an emptied
# server, or its run would find every file uploaded already.
export QUILLAV_FTP_PREFIX=${QUILLAV_FTP_PREFIX:-/opt/quillav-ftp-fixtures}
export FTP_PORT=${SCREENSHOT_FTP_PORT:-22290}
export FTP_PASV_MIN=${SCREENSHOT_FTP_PASV_MIN:-31900}
export FTP_STATE=/tmp/quillav-ftp-$FTP_PORT-screenshots
export FTP_USER=ftptest FTP_PASS=ftptest-pw FTP_TLS=explicit FTP_DATA_RESET=1
# Held to 16 MB/s, so that the run lasts some seconds and its page is drawn in mid-file (a
# file smaller than the loopback socket buffers would be through at once).
export VSFTPD_EXTRA=local_max_rate=16000000
fixtures=$root/scripts/ftp-fixtures/vsftpd
stop_server() { bash "$fixtures/stop.sh" >/dev/null 2>&1 || true; }
trap 'stop_server; rm -rf "$session" "$FTP_STATE"' EXIT

for scale in 1 2; do
    server=()
    if bash "$fixtures/start.sh"; then
        server=(QUILLAV_SCREENSHOT_FTP_PORT="$FTP_PORT" QUILLAV_SCREENSHOT_FTP_USER="$FTP_USER"
            QUILLAV_SCREENSHOT_FTP_PASS="$FTP_PASS")
    else
        echo "vsftpd startet nicht: Bilder ohne Ausführung" >&2
    fi
    in_home env -i PATH="$PATH" HOME="$home" QUILLAV_SCREENSHOT_HOME="$home" \
        XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" \
        XDG_DATA_HOME="$session/data" TMPDIR="$session/tmp" \
        QUILLAV_SETTINGS="$session/settings.db" LANG=de_DE.UTF-8 TZ=Europe/Berlin \
        QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb "${server[@]}" \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$tool" "$out" "-$((scale * 100))"
    stop_server
done

# Smaller files without any loss: fewer colours where a page has few.
if command -v optipng >/dev/null; then
    optipng -quiet -o2 "$out"/*.png
fi
ls -l "$out"
