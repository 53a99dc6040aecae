#!/bin/bash
# The measuring scripts' choice of cores: a run takes a pair no other run holds, says
# which, and a run that finds every pair held waits for one; CORES= chooses without a
# lock. Runs on two of the cores it may use only, so it holds on a machine of two.
# usage: check_core_pair.sh SCRIPTS_FOLDER
set -u
helper="$1/lib/core-pair.sh"
# shellcheck source=../../scripts/lib/core-pair.sh
. "$helper"
two=$(allowed_cores | sort -n | head -2 | paste -sd,)
case $two in *,*) ;; *) echo "core pair: one core only, nothing to check"; exit 0 ;; esac
FPS_CORE_LOCKS=$(mktemp -d)
export FPS_CORE_LOCKS
trap 'rm -rf "$FPS_CORE_LOCKS"' EXIT
fail() { echo "core pair: $*"; exit 1; }

# `take NAME [SECONDS]`: takes a pair, prints "NAME=<cores>", holds it SECONDS.
take() {
  taskset -c "$two" bash -c 'set -euo pipefail; source "$1"; take_core_pair "$2"; echo "$2=$cores"; sleep "$3"' \
    _ "$helper" "$1" "${2:-0}"
}

out=$(take alone 2>&1)
[ "$out" = "alone: on cores $two (held for this run; CORES= chooses others)
alone=$two" ] || fail "a lone run: $out"

take holder 2 >"$FPS_CORE_LOCKS/holder.out" 2>&1 &
sleep 0.5
started=$(date +%s)
out=$(take waiter 2>&1)
waited=$(( $(date +%s) - started ))
wait
grep -q "holder=$two" "$FPS_CORE_LOCKS/holder.out" || fail "the holder: $(cat "$FPS_CORE_LOCKS/holder.out")"
case $out in
  *"every pair of cores is held by another measuring run; waiting for one"*"waiter=$two") ;;
  *) fail "a run meeting a held pair: $out" ;;
esac
[ "$waited" -ge 1 ] || fail "the waiter took the held pair after $waited s"

rm -f "$FPS_CORE_LOCKS"/*.lock
out=$(CORES=1 take chosen 2>&1)
[ "$out" = "chosen=1" ] || fail "CORES=1: $out"
ls "$FPS_CORE_LOCKS"/*.lock >/dev/null 2>&1 && fail "CORES= took a lock"
echo "core pair: all checks passed"
