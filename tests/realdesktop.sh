#!/usr/bin/env bash
# Runs a test program on a real X server with a window manager and a session
# manager: Xvfb, openbox and the test's own session manager, started here and
# ended by their process ids whatever happens. The test finds the session
# manager's process id and log in MIRVO_TEST_SESSION_MANAGER_PID and
# MIRVO_TEST_SESSION_LOG.
#   realdesktop.sh <session manager> <test program> [arguments...]
set -euo pipefail

work=$(mktemp -d)
source "$(dirname "$0")/desktop.sh"
manager_pid=
finish() {
    [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null && wait "$manager_pid" 2>/dev/null
    stop_desktop
    rm -rf "$work"
}
trap finish EXIT

# openbox's own runtime folder stays in the scratch folder too.
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
start_desktop

manager=$1
shift
"$manager" "$work/session.log" >"$work/session-address" &
manager_pid=$!
for _ in $(seq 100); do
    [ -s "$work/session-address" ] && break
    kill -0 "$manager_pid" 2>/dev/null || exit 1
    sleep 0.1
done
export SESSION_MANAGER=$(head -n1 "$work/session-address")
export MIRVO_TEST_SESSION_MANAGER_PID=$manager_pid MIRVO_TEST_SESSION_LOG="$work/session.log"

# What libraries outside the project keep for the life of the process is not a leak.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The program's configuration folder starts empty; the test checks it stays so.
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb "$@"
