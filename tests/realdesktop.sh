#!/usr/bin/env bash
# Runs a test program on a real X server with a window manager and a session
# manager: Xvfb, openbox and the test's own session manager, started here and
# ended by their process ids whatever happens. The test finds the session
# manager's process id and log in MIRVO_TEST_SESSION_MANAGER_PID and
# MIRVO_TEST_SESSION_LOG.
#   realdesktop.sh <session manager> <test program> [arguments...]
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=
openbox_pid=
manager_pid=
finish() {
    [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null && wait "$manager_pid" 2>/dev/null
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display itself and writes its number to the given descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"

# openbox's own configuration and cache stay in the scratch folder.
mkdir -p "$work/openbox-config" "$work/cache" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
XDG_CONFIG_HOME="$work/openbox-config" XDG_CACHE_HOME="$work/cache" openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$openbox_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.1
done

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
