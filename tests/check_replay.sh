#!/bin/sh
# Records a headless run of a game scene and replays it: the replay must match every
# frame, and one changed frame time must be named at its frame.
# usage: check_replay.sh FPS
set -u
fps="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fps" --headless --scene GameScene-1 --frames 240 --seed 41 --record "$work/run.rec" >/dev/null 2>&1 ||
    { echo "the recorded run failed"; exit 1; }
out=$("$fps" --headless --replay "$work/run.rec" 2>&1) || { echo "the replay failed:"; echo "$out"; exit 1; }
echo "$out" | grep -q "replayed 240 frames, each as recorded" || { echo "$out"; exit 1; }
# The 100th frame line runs a longer frame: the world differs from there on.
awk '/^frame / { n++; if (n == 100) { $2 = "0.02" } } { print }' "$work/run.rec" >"$work/changed.rec"
out=$("$fps" --headless --replay "$work/changed.rec" 2>&1)
[ $? -eq 1 ] || { echo "a changed replay did not fail:"; echo "$out"; exit 1; }
echo "$out" | grep -q "differs from the recording at frame 100$" || { echo "$out"; exit 1; }
exit 0
