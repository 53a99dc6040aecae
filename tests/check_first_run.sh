#!/bin/sh
# Runs the game twice on a fresh data directory: the first run writes the first-run
# preferences ("Init Prefs"), the second finds them and does not; the log file marks
# each run with a stamped line naming the version and the command line.
# usage: check_first_run.sh FPS_PROGRAM
set -u
fps="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state"
first=$("$fps" --headless --frames 120 2>&1) || { echo "first run failed: $first"; exit 1; }
second=$("$fps" --headless --frames 120 2>&1) || { echo "second run failed: $second"; exit 1; }
echo "$first" | grep -qx "Init Prefs" || { echo "first run did not log Init Prefs:"; echo "$first"; exit 1; }
if echo "$second" | grep -qx "Init Prefs"; then
    echo "second run logged Init Prefs again:"
    echo "$second"
    exit 1
fi
echo "$first" | grep -q "ran 120 frames" || { echo "first run did not run 120 frames"; exit 1; }
runs=$(grep -c "^[0-9-]* [0-9:.]* fps [0-9.]* started: .*fps --headless --frames 120$" "$home/state/fps/fps.log")
[ "$runs" -eq 2 ] || { echo "the log file does not mark the two runs:"; cat "$home/state/fps/fps.log"; exit 1; }
