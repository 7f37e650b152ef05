#!/bin/sh
# package_test.sh BUILD_DIR HELP_PDF ICON
# The package holds the programs, the template, the menu entry, the manual pages, changelog and
# copyright, and (when they were built) the guide and the icon; it declares its libraries, each
# once; lintian finds no error and no warning; its quillav-cli runs from the unpacked tree.
set -eu
build=$1 help=$2 icon=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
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
for package in libqt6widgets6 libqt6network6 libqt6svg6 libsqlite3-0 libssl3 libzip4 \
               libpugixml1v5 libsystemd0 libc6 qt6-translations-l10n; do
    echo "$depends" | grep -q "$package" || fail "Abhängigkeit $package fehlt"
done
twice=$(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/ //g' | sort | uniq -d)
[ -z "$twice" ] || fail "mehrfach in Depends: $twice"

sh "$source/packaging/check-package.sh" "$deb"

dpkg -x "$deb" "$work/root"
program=$work/root/usr/lib/quillaverendorix
for file in quillav quillav-cli Ombrelquist; do
    [ -x "$program/$file" ] || fail "$file fehlt"
done
cmp "$program/quillavtask.xml" "$source/src/logon_helper/quillavtask.xml" ||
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

doc=$work/root/usr/share/doc/quillav
head -n 1 "$doc/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright fehlt oder hat nicht das maschinenlesbare Format"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qx "Upstream-Contact: $maintainer" "$doc/copyright" || fail "copyright: Upstream-Contact"
gzip -dc "$doc/changelog.gz" >"$work/changelog" || fail "changelog.gz"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "changelog: der neueste Eintrag ist nicht die Version des Pakets"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$maintainer" ] ||
    fail "changelog: der neueste Eintrag nennt nicht den Maintainer des Pakets"

mkdir "$work/home"
cli() {
    HOME=$work/home XDG_CONFIG_HOME= XDG_DATA_HOME= QUILLAV_SETTINGS= \
        "$work/root/usr/bin/quillav-cli" "$@"
}
cli --help >"$work/help.txt" || fail "quillav-cli --help"
grep -q "run backup" "$work/help.txt" || fail "Hilfetext: $(cat "$work/help.txt")"

for page in quillav quillav-cli Ombrelquist; do
    file=$work/root/usr/share/man/man1/$page.1.gz
    [ -f "$file" ] || fail "Handbuchseite $page.1 fehlt"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$file" 2>&1 \
               >"$work/$page.txt") || fail "man $page: $warnings"
    [ -z "$warnings" ] || fail "man $page: $warnings"
    grep -q "^BEZEICHNUNG" "$work/$page.txt" || fail "$page.1: keine BEZEICHNUNG"
done
# The manual page of the command line is made from its help: each command's syntax is in it.
commands=$(sed -n '/^Befehle:/,/^$/p' "$work/help.txt" | awk '/^  [a-z]/ { print $1 }' | sort -u)
[ -n "$commands" ] || fail "Hilfetext ohne Befehle"
for command in $commands; do
    cli "$command" --help >"$work/$command.txt" || fail "quillav-cli $command --help"
    sed -n '1,/^$/ s/^\(Aufruf:\)\{0,1\} *\(quillav-cli .*\)/\2/p' "$work/$command.txt" |
        while IFS= read -r usage; do
            grep -qF "$usage" "$work/quillav-cli.txt" || fail "quillav-cli.1 ohne \"$usage\""
        done
done
echo "Paket in Ordnung: $(basename "$deb")"
