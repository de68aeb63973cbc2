#!/bin/sh
# Installs the build into a scratch root and checks what a desktop needs: the
# binary, a man page that renders cleanly, a desktop entry whose Exec and Icon
# name what was installed, and the icon in the hicolor theme.
#   install_check.sh BUILD_DIR
set -eu
build=$1
root=$(mktemp -d /tmp/tavrel-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
share="$root/usr/share"
fail() { echo "install check: $*" >&2; exit 1; }

[ -x "$root/usr/bin/tavrel" ] || fail "no executable bin/tavrel"
"$root/usr/bin/tavrel" --version | grep -q '^tavrel ' || fail "installed tavrel --version"

man="$share/man/man1/tavrel.1"
[ -f "$man" ] || fail "no man page share/man/man1/tavrel.1"
warnings=$(groff -man -Tutf8 -ww -z "$man" 2>&1)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
for section in NAME SYNOPSIS OPTIONS KEYS FILES "EXIT STATUS"; do
  grep -q "^\.SH \"*$section" "$man" || fail "man page lacks $section"
done
# Every option the program offers is in the man page.
for option in $("$root/usr/bin/tavrel" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
  grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" "$man" || fail "man page lacks $option"
done

desktop="$share/applications/tavrel.desktop"
[ -f "$desktop" ] || fail "no share/applications/tavrel.desktop"
grep -q '^\[Desktop Entry\]$' "$desktop" || fail "desktop entry group"
grep -q '^Type=Application$' "$desktop" || fail "desktop Type"
grep -q '^Name=' "$desktop" || fail "desktop Name"
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec" ] || fail "desktop Exec=$exec is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no 48x48 icon for Icon=$icon"
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon for Icon=$icon"
# A PNG's header holds its width and height as 32-bit numbers at offset 16.
size=$(od -An -tx1 -j16 -N8 "$share/icons/hicolor/48x48/apps/$icon.png" | tr -d ' \n')
[ "$size" = 0000003000000030 ] || fail "the 48x48 icon is not 48 x 48 ($size)"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
echo "install check: ok"
