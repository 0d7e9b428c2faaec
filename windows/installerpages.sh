#!/usr/bin/env bash
# The installer run by a user over an installation whose demo holds the
# user's own files, on a real X server with a window manager (Xvfb and
# openbox, started here and ended by their process ids whatever happens):
# Return through the welcome, the licence and the folder, Return on the
# message that names the kept files, then Finish with "Run MIRVO" ticked,
# which must start MIRVO; its welcome window is then closed, which
# ends it.
#   installerpages.sh <installer> <version>
# WINEPREFIX and WINE name the Wine set-up to run it in.
set -euo pipefail

"$(dirname "$WINE")/wineserver" -w

installer=$1
title="MIRVO $2 Setup"
work=$(mktemp -d)
source "$(dirname "$0")/../tests/desktop.sh"
setup_pid=
finish() {
    # Each step whatever the one before gave: the desktop must go too.
    if [ -n "$setup_pid" ]; then
        kill "$setup_pid" 2>/dev/null || true
        wait "$setup_pid" 2>/dev/null || true
    fi
    stop_desktop
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "installerpages: $*; the windows up:" >&2
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "  $(xdotool getwindowname "$id")" >&2
    done
    exit 1
}

start_desktop

# How many visible windows have that whole title, waited for up to seconds
# until there are at least count.
windows() { # title, count, seconds
    local found=0
    for _ in $(seq $(($3 * 10))); do
        found=$(xdotool search --onlyvisible --name "^$1 *\$" 2>/dev/null | wc -l) || true
        [ "$found" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
# Return to the newest window of that title, once it has the focus.
press_return() { # title
    local id
    windows "$1" 1 30 || fail "no window \"$1\""
    id=$(xdotool search --onlyvisible --name "^$1 *\$" 2>/dev/null | tail -n 1) || true
    [ -n "$id" ] || fail "no window \"$1\""
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.5
    xdotool key Return
    sleep 1
}

"$WINE" "$installer" >"$work/setup.log" 2>&1 &
setup_pid=$!
windows "$title" 1 60 || fail "no installer window"
sleep 1
press_return "$title" # the welcome: Next
press_return "$title" # the licence: Next
press_return "$title" # the folder: Install
# The message naming the demo files kept, over the installer's window.
windows "$title" 2 120 || fail "no message naming the kept demo files"
press_return "$title"
windows "$title" 1 10 || fail "the installer went"
# The progress page goes on to the last page by itself.
press_return "$title" # the last page: Finish, with Run MIRVO ticked
wait "$setup_pid" || fail "the installer ended with status $?"
setup_pid=

windows "Welcome to MIRVO" 1 60 || fail "Run MIRVO did not start MIRVO"
welcome=$(xdotool search --onlyvisible --name "^Welcome to MIRVO\$" | tail -n 1)
xdotool windowactivate --sync "$welcome" 2>/dev/null || true
sleep 0.5
xdotool key alt+F4
shown() { xdotool search --onlyvisible --name "^Welcome to MIRVO\$" 2>/dev/null || true; }
for _ in $(seq 300); do
    [ -z "$(shown)" ] && break
    sleep 0.1
done
[ -z "$(shown)" ] || fail "MIRVO did not end when its welcome window was closed"
timeout 60 "$(dirname "$WINE")/wineserver" -w || fail "MIRVO was still running a minute after its window went"
echo "The installer's pages as a user goes through them, the kept files named; Run MIRVO starts MIRVO"
