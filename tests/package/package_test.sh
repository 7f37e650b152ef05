#!/bin/sh
# package_test.sh BUILD_DIR HELP_PDF ICON
# The package holds the programs, the template, the menu entry and (when they were built) the
# guide and the icon; it declares its libraries; its quillav-cli runs from the unpacked tree.
set -eu
build=$1 help=$2 icon=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
set -- "$work"/out/quillav_*_amd64.deb
[ -f "$1" ] || fail "kein Paket in $work/out"
deb=$1

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6network6 libqt6svg6 libsqlite3-0 libssl3 libzip4 \
               libpugixml1v5 libsystemd0 libc6; do
    echo "$depends" | grep -q "$library" || fail "Abhängigkeit $library fehlt"
done

dpkg -x "$deb" "$work/root"
program=$work/root/usr/lib/quillaverendorix
for file in quillav quillav-cli Ombrelquist; do
    [ -x "$program/$file" ] || fail "$file fehlt"
done
cmp "$program/quillavtask.xml" "$(dirname "$0")/../../src/logon_helper/quillavtask.xml" ||
    fail "quillavtask.xml weicht ab"
[ "$(readlink "$work/root/usr/bin/quillav")" = ../lib/quillaverendorix/quillav ] ||
    fail "/usr/bin/quillav"
[ "$(readlink "$work/root/usr/bin/quillav-cli")" = ../lib/quillaverendorix/quillav-cli ] ||
    fail "/usr/bin/quillav-cli"
grep -qx 'Exec=quillav' "$work/root/usr/share/applications/quillaverendorix.desktop" ||
    fail "Menüeintrag"
if [ -f "$help" ]; then
    cmp "$program/hilfe.pdf" "$help" || fail "hilfe.pdf fehlt oder weicht ab"
fi
if [ -f "$icon" ]; then
    cmp "$work/root/usr/share/icons/hicolor/scalable/apps/quillav.svg" "$icon" ||
        fail "Symbol fehlt"
fi

mkdir "$work/home"
HOME=$work/home XDG_CONFIG_HOME= XDG_DATA_HOME= QUILLAV_SETTINGS= \
    "$work/root/usr/bin/quillav-cli" --help >"$work/help.txt" || fail "quillav-cli --help"
grep -q "run backup" "$work/help.txt" || fail "Hilfetext: $(cat "$work/help.txt")"
echo "Paket in Ordnung: $(basename "$deb")"
