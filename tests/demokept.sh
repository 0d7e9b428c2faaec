#!/usr/bin/env bash
# No build replaces the demo a user edited in a build folder. The demo is
# built as ./build.sh run builds it, a placement is saved into its savestate
# and a picture removed; the same folder is then built with the options of
# ./build.sh test, which rebuilds the demo writer. The placement is still
# there and the picture is back. The restore of ./build.sh demo then puts
# the savestate back and names it. The demo's files and folder have the
# modes the user's umask gives.
#   demokept.sh SOURCE RUN-OPTIONS... -- TEST-OPTIONS...
set -euo pipefail

source=$(cd "$1" && pwd)
shift
run_options=()
while [ "$1" != -- ]; do
    run_options+=("$1")
    shift
done
shift
test_options=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
demo=$build/demo
writer=$build/tools/mirvo_make_demo
export QT_QPA_PLATFORM=offscreen
# Qt's runtime folder for the demo writer, which would warn without one.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

build_demo() { # CMake options...
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF "$@" >/dev/null
    cmake --build "$build" -j "$(nproc)" --target demo >"$work/build.log" || { cat "$work/build.log" >&2; fail "the build"; }
}

build_demo "${run_options[@]}"
[ -f "$demo/level.gs0" ] || fail "the build wrote no demo savestate"
cp -r "$demo" "$work/as-built"
# Tile 2A placed in layout row 1, column 0, and saved.
printf '\x2a' | dd of="$demo/level.gs0" bs=1 seek=$((42104 + 256)) conv=notrunc status=none
cmp -s "$demo/level.gs0" "$work/as-built/level.gs0" && fail "the demo savestate could not be edited"
cp "$demo/level.gs0" "$work/edited.gs0"
rm "$demo/demo3F.gif"
touch -d '-1 minute' "$writer"
before=$(stat -c %Y "$writer")

build_demo "${test_options[@]}"
[ "$(stat -c %Y "$writer")" -gt "$before" ] || fail "the test options did not rebuild the demo writer"
cmp -s "$demo/level.gs0" "$work/edited.gs0" || fail "the rebuild replaced the edited demo savestate"
cmp -s "$demo/demo3F.gif" "$work/as-built/demo3F.gif" || fail "the rebuild did not write the missing picture again"
[ -z "$(find "$demo" -name '.*' -print -quit)" ] || fail "the rebuild left a hidden file in the demo folder"
echo "a rebuild with the test options kept the edited savestate and wrote the missing picture"

"$writer" --restore "$demo" >"$work/restore.out"
[ "$(cat "$work/restore.out")" = "Replaced $demo/level.gs0, which differed from the demo" ] ||
    { cat "$work/restore.out" >&2; fail "the restore did not name exactly the savestate it replaced"; }
diff -r "$work/as-built" "$demo" >&2 || fail "the restore did not put back the demo as built"
"$writer" --restore "$demo" >"$work/restore.out"
[ "$(cat "$work/restore.out")" = "$demo holds the demo as written: nothing replaced" ] ||
    { cat "$work/restore.out" >&2; fail "a restore of the demo as built did not say that it replaced nothing"; }
echo "the restore replaced the edited savestate, named it, and then found nothing to replace"

# The demo's files get the modes the user's umask gives, as any program's
# new files do, the restored savestate too.
for masks in "022 644 755" "027 640 750" "002 664 775"; do
    read -r mask file_mode folder_mode <<<"$masks"
    folder=$work/umask-$mask
    (umask "$mask" && "$writer" "$folder")
    printf '\x2a' | dd of="$folder/level.gs0" bs=1 seek=$((42104 + 256)) conv=notrunc status=none
    (umask "$mask" && "$writer" --restore "$folder" >/dev/null)
    [ "$(find "$folder" -type f | wc -l)" -eq 258 ] || fail "the demo writer did not write 258 files"
    odd=$(find "$folder" -type f ! -perm "$file_mode" -printf '%f %m\n' | head -n 3)
    [ -z "$odd" ] || fail "under umask $mask the demo's files are not mode $file_mode: $odd"
    [ "$(stat -c %a "$folder")" = "$folder_mode" ] || fail "under umask $mask the demo folder is not mode $folder_mode"
done
echo "the demo's files and folder have the modes each umask gives"
echo "PASS"
