#!/bin/sh
# Runs the unit tests of the SDL window on a private X server of the given
# size, so that they run in the suite (they skip without a display). Options
# after the size go to the server: "-extension RENDER" or "-extension MIT-SHM"
# takes that extension away, as some servers have it not.
#   window_tests.sh TEST_BINARY WIDTHxHEIGHT [XVFB_OPTION...]
set -eu
binary=$1
size=$2
shift 2
command -v Xvfb >/dev/null || { echo "window tests: Xvfb is not installed, skipped"; exit 0; }
work=$(mktemp -d /tmp/tavrel-window-XXXXXX)
exec 8>"$work/display"
Xvfb -displayfd 8 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >"$work/xvfb.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
exec 8>&-
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -1 "$work/display")" "$binary" --gtest_filter="${WINDOW_TESTS:-SdlHost.*:SdlWindowTest.*}"
