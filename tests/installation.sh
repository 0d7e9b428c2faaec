#!/usr/bin/env bash
# Checks, from outside, what an installation puts on a machine.
#   installation.sh tree BUILD SOURCE      cmake --install into a temporary DESTDIR
#   installation.sh package BUILD SOURCE   the Debian package, built into a temporary folder
# Every process it starts is ended before it exits.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

id=org.mirvo.mirvo
icon_sizes=(16 32 48 64 128 256)

expected_files() {
    printf '%s\n' \
        usr/bin/mirvo \
        usr/share/applications/$id.desktop \
        usr/share/metainfo/$id.metainfo.xml \
        usr/share/man/man1/mirvo.1.gz \
        usr/share/doc/mirvo/copyright \
        usr/share/mirvo/demo/demo.sts \
        usr/share/mirvo/demo/level.gs0
    for size in "${icon_sizes[@]}"; do
        echo "usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    done
    for tile in $(seq 0 255); do
        printf 'usr/share/mirvo/demo/demo%X.gif\n' "$tile"
    done
}

same_files() { # what, listing of the files found
    if ! diff -u <(expected_files | sort) <(sort <<<"$2") >"$work/files.diff"; then
        cat "$work/files.diff" >&2
        fail "$1 does not hold the expected files"
    fi
}

demo_column() { # savestate, column, the layout bytes of rows 0, 1, ... in hex
    local file=$1 column=$2 row=0 want got
    shift 2
    for want in "$@"; do
        got=$(od -An -tx1 -j $((42104 + row * 256 + column)) -N1 "$file" | tr -d ' ')
        [ "$got" = "$want" ] || fail "the demo level holds $got, not $want, in row $row, column $column"
        row=$((row + 1))
    done
}

# A program that is still running when timeout ends it exits with 124.
check_offscreen_start() { # program
    local status=0
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen timeout 3 "$1" 2>"$work/offscreen.err" || status=$?
    [ "$status" -eq 124 ] || fail "mirvo on the offscreen platform ended with $status within 3 seconds"
    # The offscreen platform says which window calls it cannot carry out.
    if grep -v '^This plugin does not support ' "$work/offscreen.err" >&2; then
        fail "mirvo wrote errors on the offscreen platform"
    fi
    echo "offscreen: mirvo still running after 3 seconds, no errors"
}

check_welcome_window() { # program
    exec {displayfd}>"$work/display"
    Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec {displayfd}>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    local display
    display=$(head -n1 "$work/display")
    export DISPLAY=":$display"

    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$1" 2>"$work/xcb.err" &
    local program=$!
    pids+=("$program")
    timeout 20 xdotool search --sync --onlyvisible --name '^Welcome to MIRVO$' >/dev/null ||
        fail "no window \"Welcome to MIRVO\" within 20 seconds"
    kill -0 "$program" 2>/dev/null || fail "mirvo ended after showing its welcome window"
    if [ -s "$work/xcb.err" ]; then
        cat "$work/xcb.err" >&2
        fail "mirvo wrote errors on X11"
    fi
    echo "X11: window \"Welcome to MIRVO\" shown, no errors"
}

# The installed demo is the one the generator writes, whatever was done to
# the build folder's copy.
same_demo() { # installed demo folder
    QT_QPA_PLATFORM=offscreen "$build/tools/mirvo_make_demo" "$work/fresh-demo" || fail "mirvo_make_demo"
    diff -r "$work/fresh-demo" "$1" >&2 || fail "the installed demo is not the one mirvo_make_demo writes"
    echo "the installed demo is byte for byte a freshly written one"
}

check_tree() {
    local root=$work/root
    DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
    same_files "the installed tree" "$(cd "$root" && find . -type f | sed 's|^\./||')"

    for size in "${icon_sizes[@]}"; do
        file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "^PNG image data, $size x $size," ||
            fail "the ${size}-pixel icon is not a $size by $size PNG"
    done
    [ "$(stat -c %s "$root/usr/share/mirvo/demo/level.gs0")" -eq 140408 ] || fail "the demo savestate is not 140408 bytes"
    same_demo "$root/usr/share/mirvo/demo"
    # The demo level, column by column from row 0 down: sky, a block row 1 in
    # column 4, the ground surface in row 3, earth below it, a cave in rows 9
    # to 11 of column 4; column 0 runs down to row 16, the layout's last byte.
    demo_column "$root/usr/share/mirvo/demo/level.gs0" 0 00 01 01 12 24 24 24 24 24 24 24 24 24 24 24 24 24
    demo_column "$root/usr/share/mirvo/demo/level.gs0" 4 00 33 01 12 24 24 24 24 24 01 01 01 24 24 24 24

    local entry=$root/usr/share/applications/$id.desktop
    desktop-file-validate "$entry" >"$work/desktop.out" 2>&1 || { cat "$work/desktop.out" >&2; fail "desktop-file-validate"; }
    if [ -s "$work/desktop.out" ]; then
        cat "$work/desktop.out" >&2
        fail "desktop-file-validate has remarks"
    fi
    echo "desktop-file-validate: no errors, warnings or hints"
    grep -qx 'Exec=mirvo' "$entry" || fail "the desktop entry does not start plain mirvo"
    grep -qx "Icon=$id" "$entry" || fail "the desktop entry does not name the installed icon"

    local metainfo=$root/usr/share/metainfo/$id.metainfo.xml
    echo "appstreamcli validate --no-net:"
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.out" 2>&1 || { cat "$work/appstream.out" >&2; fail "appstreamcli validate"; }
    cat "$work/appstream.out"
    echo "appstreamcli validate-tree --no-net:"
    appstreamcli validate-tree --no-net "$root/usr" >>"$work/appstream.out" 2>&1 ||
        { cat "$work/appstream.out" >&2; fail "appstreamcli validate-tree"; }
    tail -n1 "$work/appstream.out"
    if [ "$(grep -c 'Validation was successful\.$' "$work/appstream.out")" -ne 2 ] || grep -q ':' "$work/appstream.out"; then
        fail "appstreamcli has remarks"
    fi

    local page=$root/usr/share/man/man1/mirvo.1.gz
    MANPAGER=cat MANWIDTH=80 man --warnings -l "$page" >"$work/man.out" 2>"$work/man.err" || fail "man -l failed"
    zcat "$page" | groff -man -Tutf8 -ww -z 2>>"$work/man.err"
    if [ -s "$work/man.err" ]; then
        cat "$work/man.err" >&2
        fail "the manual page renders with warnings"
    fi
    grep -q 'mirvo - edit the levels stored inside Genecyst emulator savestates' "$work/man.out" ||
        fail "the manual page has no NAME line"
    echo "man -l, groff -man -ww: no warnings"

    if readelf -d "$root/usr/bin/mirvo" | grep -E 'RPATH|RUNPATH' >&2; then
        fail "the installed program looks for libraries in the build folder"
    fi
    mkdir -m 700 "$work/runtime"
    cd "$work"
    check_offscreen_start "$root/usr/bin/mirvo"
    check_welcome_window "$root/usr/bin/mirvo"
}

check_package() {
    # The package is made while the build folder's demo holds an edit, as
    # ./build.sh run makes them, which must not reach it. The user's demo is
    # never written: cpack runs in a mount namespace of its own, where an
    # edited demo of the test's own stands over build/demo.
    [ -d "$build/demo" ] || fail "$build/demo is not there: the build writes it"
    QT_QPA_PLATFORM=offscreen "$build/tools/mirvo_make_demo" "$work/edited-demo" || fail "mirvo_make_demo"
    cp "$work/edited-demo/level.gs0" "$work/level.gs0.orig"
    printf '\x2a' | dd of="$work/edited-demo/level.gs0" bs=1 seek=42360 conv=notrunc status=none
    cmp -s "$work/edited-demo/level.gs0" "$work/level.gs0.orig" && fail "the test's demo could not be edited"
    local namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || namespace+=(--map-root-user)
    # shellcheck disable=SC2016
    "${namespace[@]}" sh -c 'mount --bind "$1" "$2" && cmp -s "$1/level.gs0" "$2/level.gs0" && exec cpack --config "$3" -B "$4"' \
        sh "$work/edited-demo" "$build/demo" "$build/CPackConfig.cmake" "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack, with an edited demo over the build folder's"; }
    local deb
    deb=$work/mirvo_1.0.0_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "cpack did not write $(basename "$deb")"

    dpkg-deb -f "$deb" >"$work/control"
    echo "dpkg-deb -f:"
    cat "$work/control"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = mirvo ] || fail "Package is not mirvo"
    [ "$(field Version)" = 1.0.0 ] || fail "Version is not 1.0.0"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is wrong"
    [ "$(field Section)" = games ] || fail "Section is not games"
    field Maintainer | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' || fail "Maintainer is not a name and an address"
    [ "$(field Description | head -n1)" = "level editor for Genecyst savestates" ] || fail "the package has no summary"
    [ "$(field Description | wc -l)" -gt 2 ] || fail "the package has no long description"

    # dpkg-shlibdeps names the package of every library the program links, and no other.
    local depends expected=(libc6 libgcc-s1 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6)
    depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort)
    dpkg-deb -x "$deb" "$work/root"
    if readelf -d "$work/root/usr/bin/mirvo" | grep -q 'NEEDED.*\[libgif\.so\.7\]'; then
        expected+=(libgif7)
    fi
    [ "$depends" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
        fail "Depends names ${depends//$'\n'/ }, not ${expected[*]}"
    field Depends | tr ',' '\n' | grep -vq '(>= ' && fail "Depends has an entry without a version"

    dpkg-deb -c "$deb" >"$work/contents"
    same_files "the package" "$(awk '/^-/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents")"
    awk '$2 != "root/root" { exit 1 }' "$work/contents" || fail "the package holds files not owned by root"
    grep -Eq '^-rwxr-xr-x .* \./usr/bin/mirvo$' "$work/contents" || fail "usr/bin/mirvo is not executable for all"
    [ "$(awk '/^-/ && $1 != "-rw-r--r--"' "$work/contents")" = "$(grep ' \./usr/bin/mirvo$' "$work/contents")" ] ||
        fail "data files are not -rw-r--r--"
    cmp -s "$source/LICENSE" "$work/root/usr/share/doc/mirvo/copyright" || fail "the package's copyright is not LICENSE"
    grep -q '^MIT License$' "$work/root/usr/share/doc/mirvo/copyright" || fail "the licence is not MIT"
    file -b "$work/root/usr/bin/mirvo" | grep -q ', stripped' || fail "the packaged program is not stripped"
    echo "dpkg-deb -c: $(grep -c '^-' "$work/contents") files as expected"
    same_demo "$work/root/usr/share/mirvo/demo"
}

case "$mode" in
tree) check_tree ;;
package) check_package ;;
*) fail "usage: $0 tree|package BUILD SOURCE" ;;
esac
echo "PASS: $mode"
