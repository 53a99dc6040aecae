#!/bin/sh
# A timed demo and a test scene run on a scratch store: on a fresh data directory
# neither leaves a preference store behind, and a player's existing store keeps
# its bytes.
# usage: check_scratch_store.sh FPS_PROGRAM
set -u
fps="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state"
store="$home/data/fps/prefs.db"
for run in "--timedemo --frames 30" "--scene Stress --frames 60"; do
    # shellcheck disable=SC2086
    out=$("$fps" --headless $run 2>&1) || { echo "fps --headless $run failed: $out"; exit 1; }
    [ ! -e "$store" ] || { echo "fps --headless $run wrote $store"; exit 1; }
done
out=$("$fps" --headless --frames 30 2>&1) || { echo "a player's run failed: $out"; exit 1; }
[ -e "$store" ] || { echo "a player's run wrote no $store"; exit 1; }
before=$(cksum < "$store")
for run in "--timedemo --frames 30" "--scene Stress --frames 60"; do
    # shellcheck disable=SC2086
    "$fps" --headless $run > /dev/null 2>&1 || { echo "fps --headless $run failed"; exit 1; }
    [ "$(cksum < "$store")" = "$before" ] || { echo "fps --headless $run changed the player's store"; exit 1; }
done
