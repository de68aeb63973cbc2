#!/bin/sh
# Checks what a desktop needs, installed into a scratch root: the binary, a
# man page that renders cleanly, a desktop entry whose Exec and Icon name what
# was installed, the icons in the hicolor theme and AppStream metadata that
# names them; with the validators of desktop-file-utils and appstream when
# they are installed.
#   install_check.sh layout BUILD_DIR SOURCE_DIR VERSION
#     the tree cmake --install makes
#   install_check.sh package BUILD_DIR SOURCE_DIR VERSION
#     the Debian package CPack makes (tavrel_VERSION_amd64.deb), unpacked with
#     dpkg-deb -x; status 77 (skipped) without dpkg-deb and dpkg-shlibdeps
set -eu
mode=$1
build=$2
source=$3
version=$4
scratch=$(mktemp -d /tmp/tavrel-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install check ($mode): $*" >&2; exit 1; }

# The checks of an installed tree under $1 (prefix /usr).
check_tree() {
  root=$1
  share="$root/usr/share"
  [ -x "$root/usr/bin/tavrel" ] || fail "no executable bin/tavrel"
  said=$("$root/usr/bin/tavrel" --version) || fail "tavrel --version failed"
  [ "$said" = "tavrel $version" ] || fail "tavrel --version says '$said', not 'tavrel $version'"

  man="$share/man/man1/tavrel.1.gz"
  [ -f "$man" ] || fail "no man page share/man/man1/tavrel.1.gz"
  gzip -dc "$man" >"$scratch/tavrel.1" || fail "the man page is not gzip data"
  warnings=$(groff -man -Tutf8 -ww -z "$scratch/tavrel.1" 2>&1)
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
  for section in NAME SYNOPSIS OPTIONS KEYS FILES "EXIT STATUS"; do
    grep -q "^\.SH \"*$section" "$scratch/tavrel.1" || fail "man page lacks $section"
  done
  # Every option the program offers is in the man page.
  for option in $("$root/usr/bin/tavrel" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
    grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" "$scratch/tavrel.1" ||
      fail "man page lacks $option"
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
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
  fi

  set -- "$share"/metainfo/*.metainfo.xml
  [ $# -eq 1 ] && [ -f "$1" ] || fail "not one share/metainfo/*.metainfo.xml: $*"
  metainfo=$1
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
  [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file not named after its id $id"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$share/applications/$launchable" ] || fail "metainfo launches $launchable, not installed"
  newest=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -1)
  [ "$newest" = "$version" ] || fail "metainfo's newest release is $newest, not $version"
  for shot in docs/main-screen.png docs/editor.png; do
    grep -q "<image[^>]*>[^<]*/$shot</image>" "$metainfo" || fail "metainfo lacks screenshot $shot"
    [ -f "$source/$shot" ] || fail "no $shot in the sources"
  done
  grep -q '<description>' "$metainfo" || fail "metainfo lacks a description"
  grep -q '@[A-Z_]*@' "$metainfo" && fail "metainfo has unfilled @VARIABLES@"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$scratch/validate.out" 2>&1 ||
      fail "appstreamcli validate: $(cat "$scratch/validate.out")"
  fi

  # The plug-in's bundle under lib/lv2, which LV2 hosts search, as lilv
  # finds it there: the instrument, its presets, a module that loads.
  bundle="$root/usr/lib/lv2/tavrel.lv2"
  for file in manifest.ttl tavrel.ttl presets.ttl tavrel.so; do
    [ -f "$bundle/$file" ] || fail "no lib/lv2/tavrel.lv2/$file"
  done
  if command -v lv2ls >/dev/null && command -v lv2info >/dev/null; then
    plugin=https://tavrel.example.org/lv2/instrument
    found=$(LV2_PATH="$root/usr/lib/lv2" lv2ls 2>/dev/null)
    [ "$found" = "$plugin" ] || fail "lv2ls lists '$found', not $plugin"
    LV2_PATH="$root/usr/lib/lv2" lv2info "$plugin" >"$scratch/lv2info" 2>&1 || fail "lv2info failed"
    grep -q "Binary: *file://$bundle/tavrel.so" "$scratch/lv2info" || fail "lv2info names no installed binary"
    presets=$(grep -c '^	         [0-9]' "$scratch/lv2info" || true)
    [ "$presets" -eq 64 ] || fail "lv2info lists $presets presets, not 64"
  fi
  # The module needs nothing beyond the C and C++ libraries (and the
  # sanitizers' in a sanitized build).
  needed=$(objdump -p "$bundle/tavrel.so" 2>/dev/null | awk '/NEEDED/ { print $2 }' |
    grep -v -e '^libc\.so' -e '^libm\.so' -e '^libstdc++\.so' -e '^libgcc_s\.so' \
      -e '^libasan\.so' -e '^libubsan\.so' || true)
  [ -z "$needed" ] || fail "tavrel.so needs $needed"

  # Example banks, once there are any, are installed as they are.
  if [ -d "$source/data/banks" ]; then
    (cd "$source/data/banks" && find . -type f | sort) >"$scratch/banks.want"
    (cd "$share/tavrel/banks" 2>/dev/null && find . -type f | sort) >"$scratch/banks.got" || true
    cmp -s "$scratch/banks.want" "$scratch/banks.got" || fail "share/tavrel/banks differs from data/banks"
    [ -s "$scratch/banks.want" ] || fail "data/banks holds no file"
    while read -r bank; do
      cmp -s "$source/data/banks/$bank" "$share/tavrel/banks/$bank" || fail "share/tavrel/banks/$bank differs"
    done <"$scratch/banks.want"
  fi
  # The labelled voices of categories by sound, beside them.
  for labelled in "$source"/data/categories/*; do
    cmp -s "$labelled" "$share/tavrel/categories/${labelled##*/}" ||
      fail "share/tavrel/categories/${labelled##*/} differs from data/categories"
  done
}

case "$mode" in
  layout)
    DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
    check_tree "$scratch/root"
    ;;
  package)
    for tool in cpack dpkg-deb dpkg-shlibdeps; do
      command -v "$tool" >/dev/null || { echo "install check: no $tool, skipped"; exit 77; }
    done
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.out" 2>&1 ||
      fail "cpack: $(cat "$scratch/cpack.out")"
    deb="$scratch/package/tavrel_${version}_amd64.deb"
    [ -f "$deb" ] || fail "no tavrel_${version}_amd64.deb: $(ls "$scratch/package")"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = tavrel ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
    [ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
    # The libraries the binary links, found by dpkg-shlibdeps.
    for library in libsdl2 libx11 librtmidi libpng libc6; do
      field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
    done
    # Nothing outside the prefix.
    stray=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/' | grep -v '^\./$' || true)
    [ -z "$stray" ] || fail "files outside /usr: $stray"
    dpkg-deb -x "$deb" "$scratch/root"
    check_tree "$scratch/root"
    ;;
  *) fail "unknown mode" ;;
esac
echo "install check ($mode): ok"
