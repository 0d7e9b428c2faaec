#!/usr/bin/env bash
# The Windows program under Wine on the windows platform, on a real X server
# with a window manager: Xvfb and openbox, started here and ended by their
# process ids whatever happens. It goes the way a user would: the welcome
# window, OK by its keys after 2 s, a file dialog cancelled, the demo
# savestate opened, its tileset chosen, a tile placed, Save, the bytes
# checked, Exit with its two questions; the savestate's folder holds the
# names it held.
#   realprogram.sh <folder with mirvo.exe> <demo folder>
# WINEPREFIX and WINE name the Wine set-up to run it in.
set -euo pipefail

# Wine's desktop process shows the windows of every program of its Wine
# server on the display the first program had: wait for the server of
# earlier programs to end, so that this one starts a server of its own.
"$(dirname "$WINE")/wineserver" -w

program=$(cd "$1" && pwd)
demo=$2
work=$(mktemp -d)
source "$(dirname "$0")/../tests/desktop.sh"
mirvo_pid=
finish() {
    # Each step whatever the one before gave: the desktop must go too.
    if [ -n "$mirvo_pid" ]; then
        kill "$mirvo_pid" 2>/dev/null || true
        wait "$mirvo_pid" 2>/dev/null || true
    fi
    stop_desktop
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "realprogram: $*; the windows up:" >&2
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "  $(xdotool getwindowname "$id") $(xdotool getwindowgeometry "$id" | tr '\n' ' ')" >&2
    done
    cat "$work/mirvo.log" >&2
    exit 1
}

start_desktop

# The visible window whose whole title matches the pattern, waited for up to
# seconds.
window() { # title, seconds
    local id
    for _ in $(seq $(($2 * 10))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$mirvo_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# Keys to the window of that title, once it has the focus.
keys() { # title, keys...
    local id
    id=$(window "$1" 30) || fail "no window \"$1\""
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.3
    xdotool key --clearmodifiers "${@:2}"
}
# A path as the Windows program sees it: Wine's drive Z: is the root.
windows_path() { echo "Z:$1" | tr / '\\'; }
# Types a file name into the file dialog that is up and accepts it.
choose() { # title of the main window, file
    sleep 1
    xdotool type --delay 20 "$(windows_path "$1")"
    sleep 0.3
    xdotool key Return
}

cp -r "$demo" "$work/demo"
chmod -R u+w "$work/demo"
cp "$work/demo/level.gs0" "$work/original.gs0"
ls -A "$work/demo" >"$work/names-before"
(cd "$work/demo" && exec "$WINE" "$program/mirvo.exe") >"$work/mirvo.log" 2>&1 &
mirvo_pid=$!

welcome=$(window "Welcome to MIRVO" 60) || fail "no welcome window"
# OK is enabled 2000 ms after the window is shown. The program makes the
# welcome window the active one, but Wine 8 hands no program's activation of
# a window already on the screen to the window manager: the window manager
# activates it here, as a click would. Then it takes the keys as on Linux:
# Tab gives OK the focus, Space presses it.
sleep 2
xdotool windowactivate --sync "$welcome" 2>/dev/null || true
main=
for _ in $(seq 20); do
    xdotool key Tab space
    main=$(window "MIRVO v1.0" 1) && break
done
[ -n "$main" ] || fail "Tab and Space on the welcome window did not lead to the main window"
sleep 1

# A file dialog cancelled, then one confirmed.
keys "MIRVO v1.0" ctrl+o
window "Select Genecyst Savestate..." 10 >/dev/null || fail "no file dialog"
sleep 1
xdotool key Escape
sleep 1
keys "MIRVO v1.0" ctrl+o
choose "$work/demo/level.gs0"
keys MIRVO Return
window "MIRVO v1.0" 10 >/dev/null || fail "the main window went"
keys "MIRVO v1.0" alt+f t
choose "$work/demo/demo.sts"
sleep 2

# Tile 2 from the palette, placed in the level's first cell, layout index
# 256. Where they stand on the screen: the main window fills it.
xdotool mousemove 77 286 click 1
sleep 0.5
xdotool mousemove 209 178 click 1
sleep 0.5
cmp -s "$work/original.gs0" "$work/demo/level.gs0" || fail "a placement reached the file before Save"
keys "MIRVO v1.0" ctrl+s
keys MIRVO Return
sleep 1
# The one byte that differs: the layout starts at 42104, cmp counts from 1.
differences=$(cmp -l "$work/original.gs0" "$work/demo/level.gs0" || true)
[ "$(echo "$differences" | awk '{print $1, $3}')" = "$((42104 + 256 + 1)) 2" ] \
    || fail "the saved savestate differs from the demo in: ${differences:-nothing}"

# Exit asks twice; Return answers Yes.
keys "MIRVO v1.0" ctrl+q
keys "Bah[?][?]" Return
sleep 0.5
keys "Bah[?][?]" Return
status=0
wait "$mirvo_pid" || status=$?
mirvo_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
ls -A "$work/demo" >"$work/names-after"
cmp -s "$work/names-before" "$work/names-after" \
    || fail "the savestate's folder holds other names after the run: $(diff "$work/names-before" "$work/names-after" | tr '\n' ' ')"
echo "The Windows program under Wine: welcome, open, tileset, placement, save, exit as a user would"
