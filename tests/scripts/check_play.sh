#!/bin/sh
# Checks how scripts/play starts an up-to-date game: it prints nothing of the build,
# and the game runs in the caller's folder, so a relative --screenshot lands there.
# usage: check_play.sh (from anywhere; needs the optimised game built)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"

help=$("$root/scripts/play" --help 2>&1) || { echo "scripts/play --help failed:"; echo "$help"; exit 1; }
if [ "$help" != "$("$root/build/fps" --help 2>&1)" ]; then
    echo "scripts/play printed more than the game's help:"
    echo "$help"
    exit 1
fi

rm -f "$root/shot-check.png"
shot=$(cd "$work" && SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
       "$root/scripts/play" --screenshot shot-check.png --frames 1 2>&1) ||
    { echo "scripts/play --screenshot failed:"; echo "$shot"; exit 1; }
if [ ! -s "$work/shot-check.png" ]; then
    echo "a relative --screenshot did not land in the caller's folder:"
    echo "$shot"
    [ -e "$root/shot-check.png" ] && echo "(it was written into the repository)" && rm -f "$root/shot-check.png"
    exit 1
fi
exit 0
