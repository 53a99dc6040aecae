#!/bin/sh
# Presses F12 in a window (through a replayed recording of a headless menu run) and
# checks that a PNG named by date and time lands in the user's pictures folder, and
# that the windowed replay matches the headless recording.
# usage: check_screenshot_key.sh FPS
set -u
fps="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Shots"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
"$fps" --headless --frames 40 --seed 3 --record "$work/menu.rec" >/dev/null 2>&1 || { echo "recording failed"; exit 1; }
# F12 (key 61) goes down before the 20th frame and up before the 22nd.
awk '/^frame / { n++; if (n == 19) print "key 61 1"; if (n == 21) print "key 61 0" } { print }' \
    "$work/menu.rec" >"$work/f12.rec"
out=$(SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
      "$fps" --replay "$work/f12.rec" 2>&1) || { echo "the windowed replay failed:"; echo "$out"; exit 1; }
shot=$(ls "$HOME/Shots"/fps-[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9].png 2>/dev/null)
[ -s "$shot" ] || { echo "no screenshot in $HOME/Shots:"; echo "$out"; exit 1; }
echo "$out" | grep -q "Saved screenshot $shot" || { echo "$out"; exit 1; }
exit 0
