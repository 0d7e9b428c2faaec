# The Windows build, sourced by build.sh: Qt (qtbase only) and giflib built for
# x86_64-w64-mingw32 from Debian's own source packages, once, into a cache
# outside the checkout; MIRVO cross-built against them into build-windows.

WINDOWS_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/mirvo-windows
WINDOWS_TOOLCHAIN=$PWD/cmake/mingw-w64.cmake
WINDOWS_JOBS=${WINDOWS_JOBS:-$JOBS}
# Qt is built once; it may take more of the machine than the rest.
WINDOWS_QT_JOBS=${WINDOWS_QT_JOBS:-$JOBS}
# Qt's host tools (moc, rcc, uic) are Debian's Linux Qt, so the sources must be
# of the very same version.
WINDOWS_QT_FLAGS=(
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF
    # Debian's source leaves out the tablet header the Windows plugin includes.
    -DFEATURE_tabletevent=OFF
    # Without Direct2D, 6.4.2 would link the Windows plugin against a font
    # database it did not build.
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
)

# apt with a sources list and a state folder of the project's own: deb-src
# entries for the archives and suites the machine's own list names.
windows_apt() {
    local apt=$WINDOWS_CACHE/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    : >"$apt/sources.list"
    [ -f /etc/apt/sources.list ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
    local file
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt/sources.list"
    done
    rm -f "$apt/sources.list.d"/*
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/$(basename "$file")"
    done
    # Downloads into a folder of the user's own: apt's own download user may
    # not write there.
    # The lists and downloads are the project's own, but another run of the
    # build may be fetching them: it is waited for like the machine's apt.
    apt_waiting apt-get -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)" "$@"
}

# Fetches and unpacks a Debian source package into the cache once; prints its folder.
windows_source() { # package, version (empty for the suite's own)
    local sources=$WINDOWS_CACHE/sources/$1${2:+-$2}
    if [ ! -f "$sources/.done" ]; then
        rm -rf "$sources" && mkdir -p "$sources"
        # Lists of an earlier run may name a version the archive no longer holds.
        (cd "$sources" && { [ -f "$WINDOWS_CACHE/apt/.updated" ] && windows_apt source -qq "$1${2:+=$2}" \
            || { windows_apt update -qq && touch "$WINDOWS_CACHE/apt/.updated" && windows_apt source -qq "$1${2:+=$2}"; }; }) >&2
        touch "$sources/.done"
    fi
    find "$sources" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Builds Qt and giflib into $WINDOWS_PREFIX unless a build of the same
# versions, flags and compiler is already there.
windows_thirdparty() {
    local qtversion gifversion compiler key
    qtversion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    gifversion=$(dpkg-query -W -f='${Version}' libgif-dev)
    compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
    key=$( { echo "$qtversion $gifversion $compiler ${WINDOWS_QT_FLAGS[*]}"; cat "$WINDOWS_TOOLCHAIN" windows/giflib.cmake; } \
        | sha256sum | cut -c1-12)
    WINDOWS_PREFIX=$WINDOWS_CACHE/qt-${qtversion%%+*}-$key
    [ -f "$WINDOWS_PREFIX/.done" ] && return
    # One build at a time: checkouts side by side share the cache.
    mkdir -p "$WINDOWS_CACHE"
    exec 9>"$WINDOWS_CACHE/.lock"
    flock 9
    if [ -f "$WINDOWS_PREFIX/.done" ]; then
        exec 9>&-
        return
    fi
    echo "Building Qt $qtversion and giflib $gifversion for Windows into $WINDOWS_PREFIX"
    local started=$SECONDS qtsource gifsource work=$WINDOWS_PREFIX.build
    qtsource=$(windows_source qt6-base "$qtversion")
    gifsource=$(windows_source giflib "$gifversion")
    rm -rf "$work" "$WINDOWS_PREFIX"
    cp windows/giflib.cmake "$gifsource/CMakeLists.txt"
    cmake -S "$gifsource" -B "$work/giflib" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$WINDOWS_PREFIX" >/dev/null
    cmake --build "$work/giflib" -j "$WINDOWS_QT_JOBS" --target install >/dev/null
    cmake -S "$qtsource" -B "$work/qtbase" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$WINDOWS_PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${WINDOWS_QT_FLAGS[@]}" >"$work/qtbase-configure.log" 2>&1 \
        || { tail -n 40 "$work/qtbase-configure.log"; return 1; }
    # Only the build tool's status line here; its whole output in the log.
    NINJA_STATUS="[%f/%t %es] " cmake --build "$work/qtbase" -j "$WINDOWS_QT_JOBS" 2>&1 |
        tee "$work/qtbase-build.log" | grep --line-buffered '^\[[0-9]*/[0-9]* [0-9.]*s\] ' | progress \
        || { grep -B 5 -A 20 -m 3 'FAILED\|error:' "$work/qtbase-build.log"; return 1; }
    cmake --install "$work/qtbase" >/dev/null
    rm -rf "$work"
    touch "$WINDOWS_PREFIX/.done"
    exec 9>&-
    echo "Qt and giflib for Windows built in $((SECONDS - started)) s"
}

# Cross-builds MIRVO into build-windows. The demo and the icons are written
# by the tools of the build for this machine, in build/.
windows_build() {
    windows_thirdparty
    configure build
    JOBS=$WINDOWS_JOBS timed "Building the tools of build" compile build mirvo_make_demo mirvo_make_icons mirvo_make_ico
    timed "Configuring build-windows" cmake_quietly -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" \
        -DMIRVO_WINDOWS_PREFIX="$WINDOWS_PREFIX" -DCMAKE_PREFIX_PATH="$WINDOWS_PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DMIRVO_HOST_TOOLS="$PWD/build/tools" -DMIRVO_WERROR=ON "$@"
    JOBS=$WINDOWS_JOBS timed "Building build-windows" compile build-windows
}

# The DLLs a Windows program or library imports that are not Windows' own,
# and theirs in turn, copied into folder.
windows_copy_dlls() { # folder, binaries...
    local folder=$1 binary dll found place
    shift
    local places=("$WINDOWS_PREFIX/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
        /usr/x86_64-w64-mingw32/lib)
    for binary in "$@"; do
        for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
            [ -f "$folder/$dll" ] && continue
            found=
            for place in "${places[@]}"; do
                [ -f "$place/$dll" ] && found=$place/$dll && break
            done
            [ -n "$found" ] || continue
            cp "$found" "$folder/"
            windows_copy_dlls "$folder" "$folder/$dll"
        done
    done
}

# Puts what the programs in folder need to run beside them: their DLLs, the
# platform plugins given and the style plugin.
windows_runtime() { # folder, platforms (qwindows qoffscreen), programs...
    local folder=$1 platform plugins=("$1/styles/qwindowsvistastyle.dll")
    mkdir -p "$folder/platforms" "$folder/styles"
    cp "$WINDOWS_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
    for platform in $2; do
        cp "$WINDOWS_PREFIX/plugins/platforms/$platform.dll" "$folder/platforms/"
        plugins+=("$folder/platforms/$platform.dll")
    done
    windows_copy_dlls "$folder" "${@:3}" "${plugins[@]}"
}

# build-windows/mirvo-<version>-win64.zip and build-windows/mirvo-<version>-setup.exe.
windows_version() {
    sed -n 's/^project(mirvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

windows_package() {
    local version stage
    version=$(windows_version)
    stage=build-windows/package/mirvo-$version
    rm -rf build-windows/package
    mkdir -p "$stage"
    cp build-windows/src/mirvo.exe "$stage/"
    windows_runtime "$stage" qwindows "$stage/mirvo.exe"
    cp -r build-windows/demo "$stage/demo"
    sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
    sed "s/@VERSION@/$version/; s/\$/\r/" windows/readme.txt >"$stage/README.txt"
    cp build-windows/src/icons/mirvo.ico build-windows/package/
    rm -f "build-windows/mirvo-$version-win64.zip"
    (cd build-windows/package && cmake -E tar cf "../mirvo-$version-win64.zip" --format=zip "mirvo-$version")
    makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DICON="$PWD/build-windows/package/mirvo.ico" \
        -DOUTFILE="$PWD/build-windows/mirvo-$version-setup.exe" windows/mirvo.nsi
    echo "Wrote build-windows/mirvo-$version-win64.zip and build-windows/mirvo-$version-setup.exe"
}

# Wine with a set-up of the project's own in build-windows/wine.
windows_wine() {
    export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINE=/usr/lib/wine/wine64
    # No Mono or Gecko: nothing here needs them, and their installers would ask.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/.mirvo" ]; then
        "$WINE" wineboot -i >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        touch "$WINEPREFIX/.mirvo"
    fi
}

# docs/windows-main-window.png, drawn under Wine by the Windows build's own
# windows from its demo, as tst_docpictures expects it.
windows_pictures() {
    windows_build -DBUILD_TESTING=ON -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64
    local tests=build-windows/tests fonts=/usr/share/fonts/truetype/dejavu
    windows_runtime "$tests" "qwindows qoffscreen" "$tests/mirvo_make_doc_pictures.exe"
    windows_wine
    WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR="Z:${fonts//\//\\}" \
        "$WINE" "$tests/mirvo_make_doc_pictures.exe" "Z:$PWD/build-windows/demo" "Z:$PWD/docs"
}

# The Windows pass: the cross-built test programs under Wine, offscreen, then
# the real program on the windows platform; the count of tests run and
# skipped, with why, and the time taken.
windows_test() {
    local started=$SECONDS
    windows_build -DBUILD_TESTING=ON -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64
    windows_package >/dev/null
    local tests=build-windows/tests
    mkdir -p "$tests/imageformats"
    # The tile loader's tests hold its pictures against Qt's own GIF reader.
    cp "$WINDOWS_PREFIX/plugins/imageformats/qgif.dll" "$tests/imageformats/"
    windows_runtime "$tests" "qwindows qoffscreen" "$tests"/tst_*.exe
    windows_wine
    # Wine hands no QT_ variable on; WINEQT_ ones arrive without the prefix.
    local fonts=/usr/share/fonts/truetype/dejavu
    export WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_QPA_FONTDIR="Z:${fonts//\//\\}"

    # A full disk: a folder on a small tmpfs of its own, where a second copy
    # of a savestate does not fit.
    local small=$PWD/build-windows/small mounted=
    mkdir -p "$small"
    if mount -t tmpfs -o size=256k mirvo-small "$small" 2>/dev/null; then
        mounted=1
        export MIRVO_TEST_SMALL_FOLDER="Z:${small//\//\\}"
    else
        echo "No tmpfs could be mounted here: the full-disk test is skipped"
    fi
    local status=0
    JOBS=$WINDOWS_JOBS timed "Testing build-windows under Wine" run_tests build-windows || status=$?
    [ -n "$mounted" ] && umount "$small"
    unset MIRVO_TEST_SMALL_FOLDER
    [ "$status" -eq 0 ] || return "$status"

    local log=build-windows/Testing/Temporary/LastTest.log
    echo "Windows tests under Wine: $(grep -c '^PASS   :' "$log") passed, $(grep -c '^SKIP   :' "$log") skipped:"
    sed -En 's/^SKIP   : [A-Za-z_:]+(\([^)]*\))? //p' "$log" | sort | uniq -c | sed 's/^/   /'
    echo "Test programs not built for Windows:"
    sed 's/^/    /' "$tests/skipped.txt"
    unset WINEQT_QPA_PLATFORM WINEQT_FORCE_STDERR_LOGGING WINEQT_QPA_FONTDIR
    timed "Testing the installer" windows_installer_test
    note "$(cat "$STAGE_NOTE") and the installer"
    echo "Windows pass: $((SECONDS - started)) s"
}

# The installer, run silently: what it installs, the installed program run
# as a user would, and the uninstaller, which leaves nothing behind.
windows_installer_test() {
    local programs=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Local/Programs
    local menu="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MIRVO' name
    "$WINE" "build-windows/mirvo-$(windows_version)-setup.exe" /S
    /usr/lib/wine/wineserver -w
    for name in mirvo.exe mirvo.ico uninstall.exe Qt6Core.dll platforms/qwindows.dll demo/level.gs0 demo/level.bin LICENSE.txt; do
        [ -f "$programs/MIRVO/$name" ] || { echo "The installer did not install $name"; return 1; }
    done
    [ -f "$menu/MIRVO.lnk" ] || { echo "The installer made no Start-menu entry"; return 1; }
    "$WINE" reg query "$key" >/dev/null 2>&1 || { echo "The installer did not register its uninstaller"; return 1; }
    if "$WINE" reg query 'HKCU\Software\Classes\.gs0' >/dev/null 2>&1; then
        echo "The installer gave .gs0 files to MIRVO"
        return 1
    fi
    windows/realprogram.sh "$programs/MIRVO" "$programs/MIRVO/demo" 2>&1 |
        grep -v 'FS volume label and serial are not available' || return 1
    "$WINE" "$programs/MIRVO/uninstall.exe" /S
    /usr/lib/wine/wineserver -w
    if [ -e "$programs/MIRVO" ] || [ -e "$menu/MIRVO.lnk" ] || "$WINE" reg query "$key" >/dev/null 2>&1; then
        echo "The uninstaller left MIRVO behind"
        return 1
    fi
    echo "The installer installs MIRVO for the user, with a Start-menu entry; the uninstaller removes it"
}
