#!/bin/sh
# Configures and builds the platform layer with X11, the PulseAudio probe and
# JACK off, then runs its tests: build_and_run.sh BUILD_DIR [FONT_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
fonts=${2:-/usr/share/consolefonts}
cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_FONT_DIR="$fonts" \
  -DTAVREL_X11=OFF -DTAVREL_PULSE_PROBE=OFF -DTAVREL_JACK=OFF >/dev/null
cmake --build "$dir" -j4
# None of the libraries switched off is linked.
if readelf -d "$dir/platform_tests" | grep NEEDED | grep -E 'libX11|libXrender|libXext|libjack'; then
  echo "a library switched off is linked" >&2
  exit 1
fi
"$dir/platform_tests"
