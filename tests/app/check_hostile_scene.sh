#!/bin/sh
# A scene with a value no double holds must stop the game with exit code 1 and an
# error naming the file and the JSON pointer, never abort (exit code 134).
# usage: check_hostile_scene.sh FPS_PROGRAM
set -u
fps="$1"
assets="$(dirname "$0")/fixtures/hostile"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state"
output=$("$fps" --headless --assets "$assets" --scene Hostile --frames 1 2>&1)
code=$?
expected="scenes/Hostile.json: /objects/0/position/0: number overflow parsing '1e999'"
if [ "$code" -ne 1 ]; then
    echo "expected exit code 1, got $code:"
    echo "$output"
    exit 1
fi
echo "$output" | grep -qF "$expected" || { echo "no line '$expected' in:"; echo "$output"; exit 1; }
echo "refused with: $expected"
