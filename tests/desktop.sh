# Sourced by the scripts that run a program on a real desktop. start_desktop
# starts Xvfb, which picks a free display itself, and openbox, with their logs,
# configuration and cache in the folder $work, and sets DISPLAY; stop_desktop
# ends them by their process ids.
xvfb_pid=
openbox_pid=

start_desktop() {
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

    mkdir -p "$work/openbox-config" "$work/cache"
    XDG_CONFIG_HOME="$work/openbox-config" XDG_CACHE_HOME="$work/cache" openbox >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        kill -0 "$openbox_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
        sleep 0.1
    done
}

stop_desktop() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    return 0
}
