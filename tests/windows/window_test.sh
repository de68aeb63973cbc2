#!/bin/sh
# The Windows program's window under wine on a private Xvfb, beside the
# Linux program's: both start with an empty state at scale 1, and their
# windows must show the same pixels at the start and after a click on the
# first voice; then File > Quit ends each with status 0.
# window_test.sh LINUX_TAVREL WINDOWS_TAVREL_EXE (WINEPREFIX set by the caller)
set -eu
linux=$1
exe=$2
wine=/usr/lib/wine/wine64
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing" >&2; exit 1; }
done
[ -x "$linux" ] || { echo "window test: no Linux program at $linux" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
clean_up() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 1' INT TERM

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
waited=0
until [ -s "$work/display" ]; do
  waited=$((waited + 1))
  [ "$waited" -le 100 ] || { echo "window test: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

fail() {
  echo "window test ($side): $*" >&2
  exit 1
}

# The window's picture, 640x480 from its top left corner.
capture() {
  import -window "$window" -depth 8 -crop 640x480+0+0 +repage "png24:$1" 2>/dev/null
}

# Waits up to 60 s for the window to show what the check says.
wait_for() {
  check=$1
  shot=$2
  tries=0
  while :; do
    if capture "$shot" && $check "$shot"; then return 0; fi
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || return 1
    sleep 0.2
  done
}

colour_at() {  # colour_at FILE X Y: the pixel as "r,g,b"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# The main screen is up: its keyboard's first white key is white.
main_screen_shown() {
  [ "$(colour_at "$1" 10 440)" = 255,255,255 ]
}
# The selection frame around bank 1 slot 1, the pointer off the row.
voice_selected() {
  [ "$(colour_at "$1" 2 52)" = 255,255,255 ] && [ "$(colour_at "$1" 150 68)" = 255,255,255 ] &&
    [ "$(colour_at "$1" 3 53)" = 0,0,0 ]
}
same_as_linux_start() {
  [ "$(differing_pixels "$1" "$work/linux-start.png")" = 0 ]
}
same_as_linux_selected() {
  [ "$(differing_pixels "$1" "$work/linux-selected.png")" = 0 ]
}

# Starts one program and drives it; $1 linux or windows.
drive() {
  side=$1
  shift
  home=$work/$side-home
  mkdir -p "$home"
  "$@" &
  program_pid=$!
  window=""
  tries=0
  while [ -z "$window" ]; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window showed"
    window=$(xdotool search --onlyvisible --name '^Tavrel$' 2>/dev/null | head -1 || true)
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "no window in 60 s"
    [ -n "$window" ] || sleep 0.1
  done
  xdotool mousemove --window "$window" 639 479
  if [ "$side" = linux ]; then
    wait_for main_screen_shown "$work/linux-start.png" || fail "the main screen did not show"
  else
    wait_for same_as_linux_start "$work/windows-start.png" ||
      fail "the first screen differs from Linux's in $(differing_pixels "$work/windows-start.png" \
        "$work/linux-start.png") pixels"
  fi
  # A click on the first voice of bank 1 selects it.
  xdotool mousemove --window "$window" 76 60 mousedown 1
  sleep 0.2
  xdotool mouseup 1 mousemove --window "$window" 639 479
  if [ "$side" = linux ]; then
    wait_for voice_selected "$work/linux-selected.png" || fail "the clicked voice was not selected"
  else
    wait_for same_as_linux_selected "$work/windows-selected.png" ||
      fail "the selected voice differs from Linux's in $(differing_pixels \
        "$work/windows-selected.png" "$work/linux-selected.png") pixels"
  fi
  # File > Quit: press on File, let go on its last item.
  xdotool mousemove --window "$window" 20 10 mousedown 1
  sleep 0.3
  xdotool mousemove --window "$window" 50 175
  sleep 0.3
  xdotool mouseup 1
  tries=0
  while kill -0 "$program_pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || fail "still running 30 s after File > Quit"
    sleep 0.1
  done
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "ended with status $status"
}

drive linux env HOME="$work/linux-home" XDG_CONFIG_HOME="$work/linux-home/config" \
  XDG_STATE_HOME="$work/linux-home/state" XDG_DATA_HOME="$work/linux-home/data" \
  "$linux" --scale 1 --no-audio
start=$(date +%s%N)
drive windows env XDG_CONFIG_HOME="Z:$work/windows-home/config" \
  XDG_STATE_HOME="Z:$work/windows-home/state" XDG_DATA_HOME="Z:$work/windows-home/data" \
  "$wine" "$exe" --scale 1 --no-audio
echo "Window test passed (wine: $((($(date +%s%N) - start) / 1000000)) ms)."
