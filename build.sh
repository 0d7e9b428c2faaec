#!/usr/bin/env bash
# Set-up, build, run and test MIRVO on Debian or Ubuntu.
#   ./build.sh run     install what is missing, build, start the editor in the demo folder
#   ./build.sh test    install what is missing, build, run the tests, check that a rebuild keeps an
#                      edited demo, run the tests again under ASan/UBSan, then those that redraw
#                      under ThreadSanitizer, then each fuzz target briefly, then the Windows
#                      build's tests under Wine
#   ./build.sh demo    put back every file of build/demo that differs from the demo as built,
#                      naming each; no other command replaces a file there
#   ./build.sh bench   build and run the benchmarks (more arguments go to the benchmark program)
#   ./build.sh package install what is missing, build, write build/mirvo_<version>_<arch>.deb
#   ./build.sh fuzz    build the fuzz targets with clang and run each for FUZZ_SECONDS (default 300)
#   ./build.sh tsan    build with ThreadSanitizer and run the tests that redraw the level view
#                      or load the overview's pictures
#   ./build.sh windows install what is missing, cross-build for 64-bit Windows (Qt and giflib from
#                      Debian's sources, built once into a cache), write the zip and the installer
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ qt6-base-dev libgif-dev libbenchmark-dev fonts-dejavu-core)
# The fuzz targets.
PACKAGES+=(clang libclang-rt-14-dev)
# The real-desktop test.
PACKAGES+=(xvfb openbox xdotool x11-utils pkgconf libsm-dev libice-dev)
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
TEST_OPTIONS=(-DMIRVO_WERROR=ON -DMIRVO_BENCHMARKS=ON)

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
    local holder waiting="" status argument next=false settings=()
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
        DEBIAN_FRONTEND=noninteractive "$@" || status=$?
        [ $status -eq 100 ] && [ -n "$(lock_holder "${settings[@]}")" ] && continue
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
    echo "Installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

build() { # folder, extra CMake options...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# Runs every fuzz target for the given seconds on a working corpus in
# build-fuzz, seeded from fuzz/corpus; a finding stops the run with its log.
fuzz() {
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DMIRVO_FUZZ=ON -DMIRVO_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-fuzz -j "$JOBS" --target mirvo_fuzzers
    local target
    for target in "${FUZZ_TARGETS[@]}"; do
        local work=build-fuzz/corpus/$target log=build-fuzz/$target.log
        local options=(-max_total_time="$1" -artifact_prefix="build-fuzz/$target-")
        # A savestate is 140408 bytes: shorter inputs stop at the size check.
        [ "$target" = loadstate ] && options+=(-max_len=160000)
        # A way, a layout of 4097 bytes, then a tail of up to 64 KiB and more.
        [ "$target" = writestate ] && options+=(-max_len=80000)
        mkdir -p "$work"
        echo "Fuzzing $target for $1 s"
        if ! build-fuzz/fuzz/fuzz_"$target" "${options[@]}" "$work" fuzz/corpus/"$target" >"$log" 2>&1; then
            cat "$log"
            return 1
        fi
        tail -n 1 "$log"
    done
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
        ctest --test-dir build-tsan --output-on-failure -j "$JOBS" \
        -R '^tst_(levelview|placementhistory|frmlevel|choosetileset|frmmdi|wholeprogram|overview|frmoverview)$'
}

source windows/windows.sh

case "${1:-}" in
run)
    install_missing
    build build "${RUN_OPTIONS[@]}"
    cd build/demo && exec ../src/mirvo
    ;;
test)
    install_missing "${WINDOWS_PACKAGES[@]}"
    build build "${TEST_OPTIONS[@]}"
    ctest --test-dir build --output-on-failure -j "$JOBS"
    tests/demokept.sh . "${RUN_OPTIONS[@]}" -- "${TEST_OPTIONS[@]}"
    build build-sanitize -DMIRVO_WERROR=ON -DMIRVO_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$JOBS"
    tsan
    fuzz 20
    windows_test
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
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$JOBS" --target mirvo_make_demo >/dev/null
    echo "Restoring build/demo: every file of the demo that differs is replaced."
    QT_QPA_PLATFORM=offscreen build/tools/mirvo_make_demo --restore build/demo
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
    echo "usage: $0 run|test|demo|bench|package|fuzz|tsan|windows" >&2
    exit 2
    ;;
esac
