#!/usr/bin/env bash
# ./build.sh waits while another program holds one of the package manager's
# locks, and says so once, where apt-get alone gives up at once (exit 100).
# It runs on a private apt state of its own: no package list, an empty
# package database, none of the machine's configuration, so nothing of the
# machine's apt is read or written. Every package then counts as missing,
# and getting past the lock shows as apt-get's "Unable to locate package".
#   aptlock.sh SOURCE HOLDER
set -euo pipefail

source=$(cd "$1" && pwd)
holder=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: not root, so build.sh would ask sudo for a password"
    exit 77
fi
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/parts" "$work/sources.list.d" "$work/state/lists/partial" "$work/cache/archives/partial" "$work/dpkg"
touch "$work/dpkg/status" "$work/sources.list"
cat >"$work/apt.conf" <<CONF
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$work/parts";
Dir::Etc::sourcelist "$work/sources.list";
Dir::Etc::sourceparts "$work/sources.list.d";
Dir::Etc::preferencesparts "$work/parts";
Dir::Etc::trustedparts "$work/parts";
Dir::State "$work/state";
Dir::State::status "$work/dpkg/status";
Dir::Cache "$work/cache";
Dir::Log "$work";
CONF
export APT_CONFIG=$work/apt.conf LC_ALL=C.UTF-8

hold_seconds=2
waits_for() { # lock files, held together while ./build.sh starts
    "$holder" "$hold_seconds" "$@" >"$work/held" &
    pid=$!
    until grep -qx held "$work/held" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "could not hold $*"
        sleep 0.05
    done
    local start status=0
    start=$(date +%s%N)
    "$source/build.sh" run >"$work/out" 2>"$work/err" || status=$?
    local waited=$((($(date +%s%N) - start) / 1000000))
    wait "$pid"
    pid=
    cat "$work/out" "$work/err"
    [ "$status" -eq 100 ] || fail "build.sh ended with $status, not apt-get's 100 for packages it cannot find"
    grep -q "Could not get lock" "$work/err" && fail "apt-get ran into the lock"
    grep -q "Unable to locate package" "$work/err" || fail "apt-get did not get as far as the packages"
    [ "$waited" -ge $((hold_seconds * 1000)) ] || fail "build.sh went on after $waited ms, before the lock was released"
    local message="Waiting for another program to finish with the package manager: $1 is held by process"
    [ "$(grep -c "^$message [0-9]* (mirvo_test_hold)$" "$work/out")" -eq 1 ] ||
        fail "build.sh did not say once which program it waits for"
    echo "build.sh waited $waited ms for $*"
}

# apt-get update's lock, then those of apt-get install.
waits_for "$work/state/lists/lock"
waits_for "$work/dpkg/lock-frontend" "$work/dpkg/lock"
# Nothing held: no wait, no message.
"$source/build.sh" run >"$work/out" 2>"$work/err" || true
grep -q Waiting "$work/out" && fail "build.sh waited with no lock held"
grep -q "Unable to locate package" "$work/err" || fail "apt-get did not run"
echo "PASS"
