#!/bin/sh
# Records 3,000 frames of the bot playing and replays them: every frame's world digest
# must match. Then one recorded input event is changed (a mouse turn in the middle of
# the fight) and the replay must name that event's frame as the first that differs.
# usage: check_autoplay_replay.sh FPS
set -u
fps="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
"$fps" --headless --autoplay --levels 2 --frames 3000 --seed 33 --record "$work/run.rec" >"$work/run.out" 2>&1 ||
    { echo "the recorded autoplay failed:"; tail -20 "$work/run.out"; exit 1; }
out=$("$fps" --headless --replay "$work/run.rec" 2>&1) || { echo "the replay failed:"; echo "$out" | tail -5; exit 1; }
echo "$out" | grep -q "replayed 3000 frames, each as recorded" || { echo "$out" | tail -5; exit 1; }
echo "3000 autoplay frames replayed, each as recorded"

# The first mouse turn after frame 1200 turns the other way; its frame is the number of
# frame lines before it, plus one.
awk -v out="$work/frame" '
    /^frame / { frames++ }
    !done && frames >= 1200 && /^mousemotion / { $2 = -$2 - 7; done = 1; print frames + 1 > out }
    { print }' "$work/run.rec" >"$work/changed.rec"
[ -s "$work/frame" ] || { echo "the recording has no mouse turn after frame 1200"; exit 1; }
frame=$(cat "$work/frame")
out=$("$fps" --headless --replay "$work/changed.rec" 2>&1)
[ $? -eq 1 ] || { echo "a replay with a changed event did not fail:"; echo "$out" | tail -5; exit 1; }
echo "$out" | grep -q "differs from the recording at frame $frame$" ||
    { echo "expected the difference at frame $frame:"; echo "$out" | tail -5; exit 1; }
echo "the changed event was reported at its frame, $frame"
exit 0
