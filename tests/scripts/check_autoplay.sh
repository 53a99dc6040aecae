#!/bin/sh
# The bot plays two levels of each game scene from the main menu on a fresh data
# folder: each run must win both levels, go back to the menu and quit with exit 0.
# Prints the game time of each level and the wall time of each run.
# usage: check_autoplay.sh FPS [SEED]
set -u
fps="$1"
seed="${2:-20}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for scene in GameScene-1 GameScene-2; do
    export XDG_DATA_HOME="$work/$scene/data" XDG_STATE_HOME="$work/$scene/state"
    out=$("$fps" --headless --autoplay --levels 2 --scene "$scene" --seed "$seed" 2>&1)
    code=$?
    echo "$out" | grep "^autoplay: "
    if [ $code -ne 0 ] || ! echo "$out" | grep -q "^autoplay: won 2 levels of $scene in "; then
        echo "autoplay of $scene failed (exit $code):"
        echo "$out" | tail -20
        failed=1
    fi
done
exit $failed
