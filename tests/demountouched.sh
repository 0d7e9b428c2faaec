#!/usr/bin/env bash
# The tests leave the user's demo folder as they found it: every entry's
# name, type, mode, size, modification time and bytes, and the folder's own
# mode and modification time, which an entry made and removed again changes.
#   demountouched.sh record FOLDER MANIFEST    before the tests
#   demountouched.sh compare FOLDER MANIFEST   after them
set -euo pipefail

mode=$1
folder=$2
manifest=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

describe() {
    [ -d "$folder" ] || fail "$folder is not a folder"
    # Nanosecond modification times; %P is empty for the folder itself.
    (cd "$folder" && find . -printf '%P\t%y\t%m\t%s\t%T@\n' | LC_ALL=C sort)
    (cd "$folder" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

case "$mode" in
record)
    describe >"$manifest"
    echo "Recorded $folder: $(grep -c $'\t' "$manifest") entries"
    ;;
compare)
    [ -f "$manifest" ] || fail "no record of $folder was made before the tests"
    if ! describe | diff -u "$manifest" - >&2; then
        fail "$folder changed during the tests (- before, + after)"
    fi
    echo "PASS: $folder holds the same entries, modes, times and bytes as before the tests"
    ;;
*)
    fail "usage: $0 record|compare FOLDER MANIFEST"
    ;;
esac
