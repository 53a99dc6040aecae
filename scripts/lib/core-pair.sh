# Sourced by the measuring scripts (timedemo, measure-memory): `take_core_pair NAME`
# sets `cores` to two cores that no other measuring run on this machine holds, so two
# people measuring at once do not share cores and spoil each other's figures. It holds
# a lock per pair (flock on /tmp/fps-cores-A-B.lock, in /tmp so every user's runs see
# it; FPS_CORE_LOCKS names another folder) on a file descriptor that the script and its
# children keep until they end, and
# says on standard error which pair it took. The highest pairs go first: they are the
# farthest from core 0, where the system's own work and older scripts' fixed pins land.
# CORES=a,b (any list taskset takes) chooses the cores instead, with no lock.

# The cores of a list as taskset takes it, one a line ("0-3,8": 0 1 2 3 8).
expand_cores() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

# The cores this shell may run on, one a line, highest first.
allowed_cores() {
  local list
  list=$(taskset -cp $$)
  expand_cores "${list##*: }" | sort -rn
}

# Locks the pair's file on a new descriptor; true when no other run holds it.
lock_pair() {
  local file=$1
  [[ -e $file ]] || { : >"$file" && chmod 666 "$file"; } 2>/dev/null || true
  [[ -r $file ]] || return 1
  exec {core_lock}<"$file"
  flock -n "$core_lock" && return 0
  exec {core_lock}<&-
  return 1
}

take_core_pair() {
  local who=$1
  if [[ -n ${CORES:-} ]]; then
    cores=$CORES
    return
  fi
  local all i said=
  mapfile -t all < <(allowed_cores)
  if (( ${#all[@]} < 2 )); then
    cores=${all[0]}
    echo "$who: only core $cores to run on" >&2
    return
  fi
  while :; do
    for ((i = 0; i + 1 < ${#all[@]}; i += 2)); do
      if lock_pair "${FPS_CORE_LOCKS:-/tmp}/fps-cores-${all[i + 1]}-${all[i]}.lock"; then
        cores="${all[i + 1]},${all[i]}"
        echo "$who: on cores $cores (held for this run; CORES= chooses others)" >&2
        return
      fi
    done
    [[ -n $said ]] || echo "$who: every pair of cores is held by another measuring run; waiting for one" >&2
    said=1
    sleep 5
  done
}
