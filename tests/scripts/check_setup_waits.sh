#!/bin/sh
# Runs scripts/setup against a package manager whose locks another installation holds
# (stand-ins for apt-get and dpkg-query on PATH): setup must say that it waits, try the
# locked package lists again, and let apt-get wait for dpkg's lock; it must pass.
# usage: check_setup_waits.sh SETUP_SCRIPT
set -u
setup="$1"
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT

cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
cat >"$bin/sleep" <<'STUB'
#!/bin/sh
exit 0
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
dir=$(dirname "$0")
echo "apt-get $*" >>"$dir/calls"
case " $* " in
    *" update "*)
        if [ ! -e "$dir/lists-unlocked" ]; then
            touch "$dir/lists-unlocked"
            echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 99 (apt-get)" >&2
            exit 100
        fi
        echo "Reading package lists..." ;;
    *" install "*)
        case " $* " in
            *"DPkg::Lock::Timeout="*) echo "Waiting for cache lock: held by process 99 (apt-get)" ;;
            *) echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 99 (apt-get)" >&2
               exit 100 ;;
        esac ;;
esac
STUB
chmod +x "$bin"/*

output=$(PATH="$bin:$PATH" sh "$setup" 2>&1)
status=$?
fail() { echo "$1"; echo "--- setup said:"; echo "$output"; echo "--- apt-get calls:"; cat "$bin/calls"; exit 1; }
[ "$status" -eq 0 ] || fail "setup exited with $status while the locks were held"
echo "$output" | grep -q "^setup: waiting" || fail "setup did not say that it waits"
[ "$(grep -c ' update' "$bin/calls")" -eq 2 ] || fail "setup did not try the locked package lists again"
grep ' install ' "$bin/calls" | grep -q "DPkg::Lock::Timeout=" || fail "apt-get install was not told to wait for the lock"
exit 0
