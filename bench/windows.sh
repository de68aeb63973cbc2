#!/bin/sh
# The Windows build's figures under wine, one "what: figure (target ...)"
# line each; bench/run calls it when build/windows holds a build
# (scripts/build-windows). The start to the first frame (bench_windows_
# first_frame.exe, the median of five starts after one to warm wine up),
# the program's processor share idle in a window and the wine server's
# beside it, and scripts/build-windows from a warm cache of libraries on two
# cores (taskset -c 0,1) into a build directory of its own.
#   bench/windows.sh            all three
#   bench/windows.sh --no-build the first two
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$build/bench_windows_first_frame.exe" ] || { echo "windows: no Windows build in $build"; exit 0; }
export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/tavrel-windows/wine-prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d /tmp/tavrel-bench-windows-XXXXXX)
xvfb=""
program=""
clean_up() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 1' INT TERM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
# The programs' state in a home of their own, a start after the first.
export XDG_STATE_HOME="Z:$work/state" XDG_CONFIG_HOME="Z:$work/config" XDG_DATA_HOME="Z:$work/data"
mkdir -p "$work/state/tavrel"

# ---- The first frame --------------------------------------------------------
"$wineserver" -p  # kept up between the starts, as a desktop's is
"$wine" "$build/bench_windows_first_frame.exe" >/dev/null 2>&1 || true
for _ in 1 2 3 4 5; do
  "$wine" "$build/bench_windows_first_frame.exe" 2>/dev/null |
    sed -n 's/^first frame under wine: \([0-9.]*\) ms.*/\1/p'
done | sort -n >"$work/first"
if [ "$(wc -l <"$work/first")" -eq 5 ]; then
  echo "first frame under wine (median of 5, window at scale 1): $(sed -n 3p "$work/first") ms (target <= 300 ms)"
else
  echo "first frame under wine: FAILED"
fi

# ---- Idle in a window -------------------------------------------------------
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
"$wine" "$build/tavrel.exe" --scale 1 >/dev/null 2>&1 &
program=$!
if timeout 30 xdotool search --sync --onlyvisible --name '^Tavrel$' >/dev/null 2>&1; then
  sleep 5  # settled: the sound device closed after its silence
  server=$(pgrep -n -x wineserver || true)
  p0=$(ticks "$program")
  s0=$([ -n "$server" ] && ticks "$server" || echo 0)
  sleep 30
  p1=$(ticks "$program")
  s1=$([ -n "$server" ] && ticks "$server" || echo 0)
  hz=$(getconf CLK_TCK)
  echo "idle under wine in a window (30 s), processor: $(awk -v t=$((p1 - p0)) -v hz="$hz" 'BEGIN { printf "%.3f", 100 * t / hz / 30 }') % of a core (target <= 0.1 %)"
  echo "idle under wine in a window (30 s), the wine server's processor: $(awk -v t=$((s1 - s0)) -v hz="$hz" 'BEGIN { printf "%.3f", 100 * t / hz / 30 }') % of a core"
else
  echo "idle under wine in a window: FAILED (no window)"
fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
program=""
"$wineserver" -k 2>/dev/null || true

# ---- The cross build on two cores -------------------------------------------
[ "${1:-}" = --no-build ] && exit 0
rm -rf "$root/build/windows-bench"
start=$(date +%s.%N)
if TAVREL_WINDOWS_BUILD="$root/build/windows-bench" taskset -c 0,1 "$root/scripts/build-windows" \
  >"$work/build.log" 2>&1; then
  echo "scripts/build-windows from a warm cache on 2 cores: $(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f", e - s }') s (target <= 180 s)"
else
  echo "scripts/build-windows from a warm cache on 2 cores: FAILED ($(tail -1 "$work/build.log"))"
fi
rm -rf "$root/build/windows-bench"
