#!/usr/bin/env bash
# Set-up, build, run and test MIRVO on Debian or Ubuntu.
#   ./build.sh run     install what is missing, build the program and the demo, start the
#                      editor in the demo folder
#   ./build.sh test    install what is missing, build everything, run the tests, check that a
#                      rebuild keeps an edited demo, run the tests again under ASan/UBSan, then
#                      those that redraw under ThreadSanitizer, then each fuzz target briefly,
#                      then the Windows build's tests under Wine, then check that build/demo is
#                      as it was before the tests; a summary of every stage at the end, and an
#                      exit status other than 0 when one failed
#   ./build.sh demo    put back every file of build/demo that differs from the demo as built,
#                      naming each; no other command replaces a file there
#   ./build.sh bench   build and run the benchmarks (more arguments go to the benchmark program)
#   ./build.sh package install what is missing, build, write build/mirvo_<version>_<arch>.deb
#   ./build.sh fuzz    build the fuzz targets with clang and run each for FUZZ_SECONDS (default 300)
#   ./build.sh pictures draw the pictures in docs/ again from a fresh demo, as the windows are now,
#                      the Windows main window's under Wine
#   ./build.sh tsan    build with ThreadSanitizer and run the tests that redraw the level view
#                      or load the overview's pictures
#   ./build.sh windows install what is missing, cross-build for 64-bit Windows (Qt and giflib from
#                      Debian's sources, built once into a cache), write the zip and the installer
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ qt6-base-dev libgif-dev libbenchmark-dev fonts-dejavu-core)
# The fuzz targets.
PACKAGES+=(clang libclang-rt-14-dev)
# The real-desktop tests; the emulator that File > Play starts, run there with the demo.
PACKAGES+=(xvfb openbox xdotool x11-utils pkgconf libsm-dev libice-dev blastem)
# The demo game, assembled for the 68000.
PACKAGES+=(binutils-m68k-linux-gnu)
# The Debian package and the checks of what gets installed.
PACKAGES+=(dpkg-dev file desktop-file-utils appstream man-db groff-base)
# The Windows build: MinGW-w64, Wine to test it, NSIS for the installer, and
# Wine's own fonts, of the metrics of Windows' (Tahoma and others), which
# Wine's windows and the Qt program under Wine draw their texts with.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 nsis xz-utils fonts-wine)
FUZZ_TARGETS=(tiledecoder firstitem loadstate writestate)
JOBS=$(nproc)
# What ./build.sh run and ./build.sh test configure the build folder with.
RUN_OPTIONS=()
TEST_OPTIONS=(-DBUILD_TESTING=ON -DMIRVO_WERROR=ON -DMIRVO_BENCHMARKS=ON)
# What ./build.sh run builds: the program and the demo it starts in, and the
# icons and manual page that cmake --install puts beside them; no test.
RUN_TARGETS=(mirvo mirvo_icons manpage demo)

# The package manager's locks, where apt's configuration, with these -o
# settings of a command line, puts them.
apt_locks() { # -o setting...
    local status lists archives
    eval "$(apt-config "$@" shell status Dir::State::status/f lists Dir::State::lists/d archives Dir::Cache::archives/d)"
    printf '%s\n' "$(dirname "$status")/lock-frontend" "$(dirname "$status")/lock" "${lists}lock" "${archives}lock"
}

# "FILE is held by process PID (NAME)" for the first lock another program holds.
lock_holder() { # -o setting...
    local file device inode _ kind pid id major minor number
    while read -r file; do
        [ -e "$file" ] || continue
        IFS=: read -r device inode < <(stat -c '%Hd.%Ld:%i' "$file")
        while read -r _ kind _ _ pid id _; do
            [ "$kind" = POSIX ] || continue
            IFS=: read -r major minor number <<<"$id"
            if [ "$((16#$major)).$((16#$minor))" = "$device" ] && [ "$number" = "$inode" ]; then
                echo "$file is held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone))"
                return
            fi
        done </proc/locks
    done < <(apt_locks "$@")
}

# apt-get gives up at once (exit 100) while another program holds one of the
# locks: wait for them first, and again if one was taken meanwhile.
apt_get() {
    local command=(apt-get -o DPkg::Lock::Timeout=600 "$@")
    # sudo leaves out the environment, and with it a configuration of apt's own.
    [ -n "${APT_CONFIG:-}" ] && command=(env "APT_CONFIG=$APT_CONFIG" "${command[@]}")
    [ "$(id -u)" -ne 0 ] && command=(sudo "${command[@]}")
    apt_waiting "${command[@]}"
}

# Runs the command line, which ends in apt-get and its arguments, once no other
# program holds a lock that its -o settings lead to.
apt_waiting() { # command...
    local holder waiting="" status argument next=false settings=() errors
    errors=$(mktemp)
    for argument in "$@"; do
        $next && settings+=(-o "$argument")
        next=false
        [ "$argument" = -o ] && next=true
    done
    while true; do
        while holder=$(lock_holder "${settings[@]}") && [ -n "$holder" ]; do
            if [ "$holder" != "$waiting" ]; then
                echo "Waiting for another program to finish with the package manager: $holder"
                waiting=$holder
            fi
            sleep 1
        done
        status=0
        DEBIAN_FRONTEND=noninteractive "$@" 2>"$errors" || status=$?
        # /proc/locks can miss a lock while other programs take and drop
        # theirs, so apt-get's own word that it met one counts too.
        if [ $status -eq 100 ] && { [ -n "$(lock_holder "${settings[@]}")" ] ||
            grep -q '^E: Could not get lock' "$errors"; }; then
            sleep 1
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return $status
    done
}

install_missing() { # more packages...
    local missing=() admin
    admin=$(dirname "$(apt_locks | head -n 1)")
    for package in "${PACKAGES[@]}" "$@"; do
        dpkg-query --admindir="$admin" -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local started=$SECONDS
    echo "==> Installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
    echo "    Installed in $((SECONDS - started)) s"
}

# A line when a step starts, and when it ends its time, failed or not.
timed() { # what, command...
    local what=$1 started=$SECONDS status=0
    shift
    echo "==> $what"
    "$@" || status=$?
    if [ $status -eq 0 ]; then
        echo "    $what: done in $((SECONDS - started)) s"
    else
        echo "    $what: FAILED after $((SECONDS - started)) s"
    fi
    return $status
}

# The build tool's output with its status lines ("[12/340 5s] Building ...")
# kept to one line that changes in place on a terminal, and to a line each
# tenth of the way in a log; everything else it says, a compiler's warnings
# and errors, in full.
progress() {
    local line tty=false width=100 open=false finished total shown=-1
    if [ -t 1 ]; then
        tty=true
        width=$(tput cols 2>/dev/null || echo 100)
    fi
    while IFS= read -r line; do
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\ [0-9.]+s\]\  ]]; then
            finished=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
            if $tty; then
                printf '\r\033[K%s' "${line:0:width-1}"
                open=true
            elif [ "$total" -gt 0 ] && { [ $((finished * 10 / total)) -gt "$shown" ] || [ "$finished" -eq "$total" ]; }; then
                shown=$((finished * 10 / total))
                echo "    ${line%%]*}] $((finished * 100 / total)) %"
            fi
            continue
        fi
        $open && printf '\n'
        open=false
        printf '%s\n' "$line"
    done
    $open && printf '\n'
    return 0
}

# CMake's own report of what it found is left out; its warnings and errors show.
cmake_quietly() { # cmake arguments...
    cmake "$@" >/dev/null
}

configure() { # folder, CMake options...
    local dir=$1
    shift
    timed "Configuring $dir" cmake_quietly -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

compile() { # folder, targets (none: all)...
    local dir=$1 target targets=()
    shift
    for target in "$@"; do
        targets+=(--target "$target")
    done
    NINJA_STATUS="[%f/%t %es] " cmake --build "$dir" -j "$JOBS" "${targets[@]}" 2>&1 | progress
}

build() { # folder, extra CMake options...
    configure "$@" && timed "Building $1" compile "$1"
}

# What the stage running now counts, for the summary of ./build.sh test.
STAGE_NOTE=$(mktemp)
trap 'rm -f "$STAGE_NOTE"' EXIT
note() { # text...
    echo "$*" >"$STAGE_NOTE"
}

# ctest on a build folder, a line for each test that ends, the output of
# those that fail in full; notes the count.
run_tests() { # folder, ctest options...
    local dir=$1 status=0
    shift
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" | tee "$dir/ctest.out" |
        sed -u '/^ *Start  *[0-9]*: /d' || status=$?
    local count failed tests=tests
    count=$(sed -n 's/.* tests* failed out of \([0-9]*\)$/\1/p' "$dir/ctest.out")
    failed=$(sed -n 's/.*, \([0-9]*\) tests* failed out of .*/\1/p' "$dir/ctest.out")
    [ "$count" = 1 ] && tests=test
    [ "$failed" = 0 ] && failed=
    note "${count:-no} $tests${failed:+, $failed failed}"
    return $status
}

# Runs every fuzz target for the given seconds on a working corpus in
# build-fuzz, seeded from fuzz/corpus; a finding stops the run with its log.
fuzz() {
    configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMIRVO_FUZZ=ON -DMIRVO_WERROR=ON -DBUILD_TESTING=OFF
    timed "Building build-fuzz" compile build-fuzz mirvo_fuzzers
    local target
    for target in "${FUZZ_TARGETS[@]}"; do
        local work=build-fuzz/corpus/$target log=build-fuzz/$target.log
        local options=(-max_total_time="$1" -artifact_prefix="build-fuzz/$target-")
        # Room for the seeds that hold as many records and clear codes as a
        # picture may, and more.
        [ "$target" = tiledecoder ] && options+=(-max_len=65536)
        # A savestate is 140408 bytes: shorter inputs stop at the size check.
        [ "$target" = loadstate ] && options+=(-max_len=160000)
        # A way, a layout of 4097 bytes, then a tail of up to 64 KiB and more.
        [ "$target" = writestate ] && options+=(-max_len=80000)
        mkdir -p "$work"
        echo "Fuzzing $target for $1 s"
        # The savestate targets write a file per input, and the save flushes
        # it: in memory (tmpfs) where the machine has one, not on a disk.
        local scratch=${TMPDIR:-/tmp}
        [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
        if ! TMPDIR=$scratch build-fuzz/fuzz/fuzz_"$target" "${options[@]}" "$work" fuzz/corpus/"$target" >"$log" 2>&1; then
            cat "$log"
            return 1
        fi
        # libFuzzer's last words: "Done N runs in T second(s)".
        echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1)"
    done
    note "${#FUZZ_TARGETS[@]} targets, $1 s each"
}

# The tests that redraw the level view or load the overview's pictures, which
# decode side by side, under ThreadSanitizer. Debian's Qt is not built for it:
# tests/tsan.supp names each Qt frame it reports and why. The longest
# history keeps the stack of the earlier access: a suppression can only
# match the frames it can restore, and the overview's many decoding tasks
# overran the default history.
tsan() {
    build build-tsan -DMIRVO_WERROR=ON -DMIRVO_TSAN=ON
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 exitcode=66 history_size=7" \
        timed "Testing build-tsan" run_tests build-tsan \
        -R '^tst_(levelview|placementhistory|frmlevel|choosetileset|frmmdi|wholeprogram|overview|frmoverview)$'
}

source windows/windows.sh

# The stages of ./build.sh test, each run to its end whatever the ones
# before it did; "name|result|what it counted|seconds" each, for the summary.
STAGES=()
stage() { # name, command...
    local name=$1 started=$SECONDS status
    shift
    printf '\n=== Stage: %s\n' "$name"
    : >"$STAGE_NOTE"
    # A subshell of its own, so that the stage stops at its first failing
    # command and the next stage still runs.
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    local result=passed
    [ $status -eq 0 ] || result=FAILED
    STAGES+=("$name|$result|$(cat "$STAGE_NOTE")|$((SECONDS - started))")
    echo "=== $name: $result in $((SECONDS - started)) s"
}

# The table of the stages; fails when one of them did.
summary() {
    local entry name result counted seconds failed=0 total=0
    printf '\nSummary of ./build.sh test\n'
    printf '  %-16s %-7s %-32s %s\n' Stage Result Tests Time
    for entry in "${STAGES[@]}"; do
        IFS='|' read -r name result counted seconds <<<"$entry"
        printf '  %-16s %-7s %-32s %5d s\n' "$name" "$result" "$counted" "$seconds"
        total=$((total + seconds))
        [ "$result" = passed ] || failed=$((failed + 1))
    done
    if [ $failed -eq 0 ]; then
        echo "All ${#STAGES[@]} stages passed in $total s."
    else
        echo "$failed of ${#STAGES[@]} stages FAILED; the output above each stage's line says why."
        return 1
    fi
}

plain_pass() {
    # A record of an earlier run would stand in for one this run failed to make.
    rm -f build/demo.manifest
    build build "${TEST_OPTIONS[@]}"
    # What the user's demo is before the tests, compared by the last stage.
    tests/demountouched.sh record build/demo build/demo.manifest
    timed "Testing build" run_tests build
}

demokept_pass() {
    timed "Checking that a rebuild keeps an edited demo" \
        tests/demokept.sh . "${RUN_OPTIONS[@]}" -- "${TEST_OPTIONS[@]}"
    note "1 test"
}

sanitize_pass() {
    build build-sanitize -DMIRVO_WERROR=ON -DMIRVO_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 timed "Testing build-sanitize" run_tests build-sanitize
}

demountouched_pass() {
    tests/demountouched.sh compare build/demo build/demo.manifest
    note "1 test"
}

case "${1:-}" in
run)
    install_missing
    configure build "${RUN_OPTIONS[@]}"
    timed "Building the program and the demo" compile build "${RUN_TARGETS[@]}"
    echo "==> Starting build/src/mirvo in build/demo"
    cd build/demo && exec ../src/mirvo
    ;;
test)
    install_missing "${WINDOWS_PACKAGES[@]}"
    stage plain plain_pass
    stage "demo kept" demokept_pass
    stage ASan/UBSan sanitize_pass
    stage ThreadSanitizer tsan
    stage fuzz fuzz 20
    stage Windows windows_test
    stage "demo untouched" demountouched_pass
    summary
    ;;
bench)
    # Only the benchmark's own output on stdout, which may be JSON.
    { install_missing; build build -DMIRVO_BENCHMARKS=ON; } >&2
    # Medians of five repetitions, interleaved so that a busy moment of the
    # machine spreads over all benchmarks instead of spoiling one.
    QT_QPA_PLATFORM=offscreen build/bench/mirvo_bench --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true "${@:2}"
    ;;
package)
    install_missing
    build build
    cpack --config build/CPackConfig.cmake -B build
    ;;
demo)
    install_missing
    configure build >/dev/null
    compile build mirvo_make_demo >/dev/null
    echo "Restoring build/demo: every file of the demo that differs is replaced."
    QT_QPA_PLATFORM=offscreen build/tools/mirvo_make_demo --restore build/demo
    ;;
pictures)
    install_missing "${WINDOWS_PACKAGES[@]}"
    configure build "${TEST_OPTIONS[@]}"
    timed "Building the demo writer and the picture writer" compile build mirvo_make_demo mirvo_make_doc_pictures
    # A demo of its own, as written: build/demo may hold the user's edits.
    rm -rf build/pictures-demo
    QT_QPA_PLATFORM=offscreen build/tools/mirvo_make_demo build/pictures-demo
    QT_QPA_PLATFORM=offscreen build/tests/mirvo_make_doc_pictures build/pictures-demo docs
    rm -rf build/pictures-demo
    windows_pictures
    ;;
tsan)
    install_missing
    tsan
    ;;
fuzz)
    install_missing
    fuzz "${FUZZ_SECONDS:-300}"
    ;;
windows)
    install_missing "${WINDOWS_PACKAGES[@]}"
    windows_build
    windows_package
    ;;
*)
    echo "usage: $0 run|test|demo|bench|package|pictures|fuzz|tsan|windows" >&2
    exit 2
    ;;
esac
