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
    # What the program never uses and the package would carry: PDF, Markdown
    # and ODF writing, widgets and dialogs it shows none of. (FreeType stays:
    # the tests' offscreen platform draws with it.)
    -DFEATURE_pdf=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_textodfwriter=OFF -DFEATURE_syntaxhighlighter=OFF
    -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_progressdialog=OFF
    -DFEATURE_errormessage=OFF -DFEATURE_wizard=OFF -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF
    -DFEATURE_keysequenceedit=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_fontcombobox=OFF
    -DFEATURE_undoview=OFF -DFEATURE_splashscreen=OFF -DFEATURE_toolbox=OFF -DFEATURE_graphicsview=OFF
    -DFEATURE_columnview=OFF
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
# versions, flags, patches and compiler is already there.
windows_thirdparty() {
    local qtversion gifversion compiler key
    qtversion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    gifversion=$(dpkg-query -W -f='${Version}' libgif-dev)
    compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
    key=$( { echo "$qtversion $gifversion $compiler ${WINDOWS_QT_FLAGS[*]}"
        cat "$WINDOWS_TOOLCHAIN" windows/giflib.cmake windows/qt-*.patch; } | sha256sum | cut -c1-12)
    WINDOWS_PREFIX=$WINDOWS_CACHE/qt-${qtversion%%+*}-$key
    [ -f "$WINDOWS_PREFIX/.done" ] && return
    # One build at a time: checkouts side by side share the cache.
    mkdir -p "$WINDOWS_CACHE"
    exec 9>"$WINDOWS_CACHE/.lock"
    if ! flock -n 9; then
        echo "Waiting for another build of Qt for Windows to finish with $WINDOWS_CACHE"
        flock 9
    fi
    if [ -f "$WINDOWS_PREFIX/.done" ]; then
        exec 9>&-
        return
    fi
    echo "Building Qt $qtversion and giflib $gifversion for Windows into $WINDOWS_PREFIX (a few minutes, once)"
    local started=$SECONDS qtsource gifsource work=$WINDOWS_PREFIX.build patch
    qtsource=$(windows_source qt6-base "$qtversion")
    gifsource=$(windows_source giflib "$gifversion")
    rm -rf "$work" "$WINDOWS_PREFIX"
    mkdir -p "$work"
    cp windows/giflib.cmake "$gifsource/CMakeLists.txt"
    echo "    giflib"
    cmake -S "$gifsource" -B "$work/giflib" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$WINDOWS_PREFIX" >/dev/null
    cmake --build "$work/giflib" -j "$WINDOWS_QT_JOBS" --target install >/dev/null
    # Debian's source with the project's patches, in a tree of its own: the
    # files a patch changes are written anew, the shared source stays as it is.
    cp -al "$qtsource" "$work/qtsource"
    for patch in windows/qt-*.patch; do
        patch -s -p1 -d "$work/qtsource" --no-backup-if-mismatch <"$patch"
    done
    echo "    Qt: configuring (about a minute)"
    cmake -S "$work/qtsource" -B "$work/qtbase" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$WINDOWS_PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${WINDOWS_QT_FLAGS[@]}" >"$work/qtbase-configure.log" 2>&1 \
        || { tail -n 40 "$work/qtbase-configure.log"; return 1; }
    echo "    Qt: building"
    # Only the build tool's status line here; its whole output in the log.
    NINJA_STATUS="[%f/%t %es] " cmake --build "$work/qtbase" -j "$WINDOWS_QT_JOBS" 2>&1 |
        tee "$work/qtbase-build.log" | grep --line-buffered '^\[[0-9]*/[0-9]* [0-9.]*s\] ' | progress \
        || { grep -B 5 -A 20 -m 3 'FAILED\|error:' "$work/qtbase-build.log"; return 1; }
    echo "    Qt: installing"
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
    JOBS=$WINDOWS_JOBS timed "Building the tools of build" compile build mirvo_make_demo mirvo_make_icons mirvo_make_ico \
        mirvo_make_installer_picture
    # CMake keeps the Qt it found first: a build folder made against another
    # build of Qt starts anew.
    if [ -f build-windows/CMakeCache.txt ] \
        && ! grep -qx "MIRVO_WINDOWS_PREFIX:[A-Z]*=$WINDOWS_PREFIX" build-windows/CMakeCache.txt; then
        echo "Qt for Windows is another build now: build-windows is configured anew"
        rm -rf build-windows/CMakeCache.txt build-windows/CMakeFiles
    fi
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

# The modification time every installed demo file has, the same in every
# version: 2026-01-01 00:00:00 UTC. The installer tells an unchanged demo
# file from one the user saved by it (windows/mirvo.nsi).
WINDOWS_DEMO_STAMP=1767225600

# What the installer installs, for its uninstaller: the demo's files, the
# program's files and folders, deepest first, as NSIS macros.
windows_lists() { # stage
    echo '!macro DEMO_FILES MACRO'
    (cd "$1/demo" && find . -type f | sed 's|^\./||' | sort) | sed 's/.*/!insertmacro ${MACRO} "&"/'
    echo '!macroend'
    echo '!macro PROGRAM_FILES MACRO'
    (cd "$1" && find . -path ./demo -prune -o -type f -print | sed 's|^\./||' | sort) | tr / '\\' \
        | sed 's/.*/!insertmacro ${MACRO} "&"/'
    echo '!macroend'
    echo '!macro PROGRAM_FOLDERS MACRO'
    (cd "$1" && find . -mindepth 1 -path ./demo -prune -o -type d -print | sed 's|^\./||' | sort -r) | tr / '\\' \
        | sed 's/.*/!insertmacro ${MACRO} "&"/'
    echo '!macroend'
}

# The size of a file in MB (a million bytes), one decimal.
windows_megabytes() {
    awk -v bytes="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MB", bytes / 1000000 }'
}

# build-windows/mirvo-<version>-win64.zip and build-windows/mirvo-<version>-setup.exe,
# of the program and the DLLs and plugins it loads, stripped of what only a
# debugger reads.
windows_package() {
    local version stage package=build-windows/package ticks
    version=$(windows_version)
    stage=$package/mirvo-$version
    rm -rf "$package"
    mkdir -p "$stage"
    cp build-windows/src/mirvo.exe "$stage/"
    windows_runtime "$stage" qwindows "$stage/mirvo.exe"
    find "$stage" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
    x86_64-w64-mingw32-strip --strip-all "$stage/mirvo.exe"
    cp -r build-windows/demo "$stage/demo"
    find "$stage/demo" -type f -exec touch -d "@$WINDOWS_DEMO_STAMP" {} +
    sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
    sed "s/@VERSION@/$version/; s/\$/\r/" windows/readme.txt >"$stage/README.txt"
    cp build-windows/src/icons/mirvo.ico "$package/"
    build/tools/mirvo_make_installer_picture "$package/picture.bmp"
    windows_lists "$stage" >"$package/lists.nsh"
    rm -f "build-windows/mirvo-$version-win64.zip"
    (cd "$package" && cmake -E tar cf "../mirvo-$version-win64.zip" --format=zip "mirvo-$version")
    # A Windows file time: 100 ns steps since 1601.
    ticks=$(((WINDOWS_DEMO_STAMP + 11644473600) * 10000000))
    makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DICON="$PWD/$package/mirvo.ico" \
        -DPICTURE="$PWD/$package/picture.bmp" -DLISTS="$PWD/$package/lists.nsh" \
        -DDEMO_STAMP_HIGH=$((ticks >> 32)) -DDEMO_STAMP_LOW=$((ticks & 0xffffffff)) \
        -DOUTFILE="$PWD/build-windows/mirvo-$version-setup.exe" windows/mirvo.nsi
    echo "Wrote build-windows/mirvo-$version-win64.zip ($(windows_megabytes "build-windows/mirvo-$version-win64.zip"))" \
        "and build-windows/mirvo-$version-setup.exe ($(windows_megabytes "build-windows/mirvo-$version-setup.exe"))"
}

# Wine with a set-up of the project's own in build-windows/wine.
windows_wine() {
    export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINE=/usr/lib/wine/wine64
    # No Mono or Gecko: nothing here needs them, and their installers would ask.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/.mirvo" ]; then
        echo "Setting up Wine in $WINEPREFIX (half a minute, once)"
        "$WINE" wineboot -i >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        touch "$WINEPREFIX/.mirvo"
    fi
    # Wine's own fonts of Windows' metrics (fonts-wine: Tahoma, which Windows
    # draws its dialogs' texts with, and others), where Windows keeps fonts:
    # from Wine's data folder Wine 8 lists them to no program, so Qt found no
    # face for the system font and drew every text in a serif fallback.
    cp -u /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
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
    echo "Windows pass: packaging"
    windows_package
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

# Every key and value of the Wine set-up's HKCU and HKLM, one a line, read
# from the files Wine keeps them in once its server has ended, without the
# times Wine writes beside each key.
windows_registry() {
    /usr/lib/wine/wineserver -w
    local hive
    for hive in user system; do
        awk -v hive="$hive" '
            /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print hive " " key; next }
            /^#/ || /^;/ || /^WINE REGISTRY/ || /^$/ { next }
            { line = $0
              while (line ~ /\\$/ && (getline more) > 0) { sub(/\\$/, "", line); sub(/^ +/, "", more); line = line more }
              print hive " " key " " line }' "$WINEPREFIX/$hive.reg"
    done | LC_ALL=C sort
}

# Every file and folder below the Wine set-up's user profile, with its size
# and modification time.
windows_profile() {
    (cd "$WINEPREFIX/drive_c/users" && find . -printf '%p %y %s %T@\n') | LC_ALL=C sort
}

# What a run wrote: the lines of the second listing that the first lacks.
# Wine's display driver records the X display's adapter and monitor each
# time a program starts on a display new to it, whatever the program: those
# keys are Wine's own.
windows_written() { # before, after
    LC_ALL=C comm -13 "$1" "$2" | grep -v -e '^system \[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\' \
        -e '^system \[System\\\\CurrentControlSet\\\\Enum\\\\DISPLAY\\\\' \
        -e '^system \[System\\\\CurrentControlSet\\\\Control\\\\Video\\\\' || true
}

# The installed program's identity, as Windows shows it in the file's
# properties: the strings of the version resource, and the manifest.
windows_identity_test() { # folder with mirvo.exe and the installer
    local version resources strings field expected manifest
    version=$(windows_version)
    resources=$(mktemp -d)
    x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$1" "$resources/rsrc"
    # The version resource's strings are UTF-16, each name followed by its value.
    strings -el "$resources/rsrc" >"$resources/strings"
    for field in "ProductName=MIRVO" "ProductVersion=$version" "FileVersion=$version" \
        "FileDescription=${2:-MIRVO level editor for Genecyst savestates}" "OriginalFilename=${3:-mirvo.exe}" \
        "LegalCopyright=Copyright (c) 2026 The MIRVO team, MIT License"; do
        expected=${field#*=}
        [ "$(grep -A 1 -x "${field%%=*}" "$resources/strings" | sed -n 2p)" = "$expected" ] \
            || { echo "$1: the version resource has no ${field%%=*} \"$expected\""; rm -rf "$resources"; return 1; }
    done
    if [ -z "${2:-}" ]; then
        manifest=$(strings -n 8 "$resources/rsrc" | sed -n '/<assembly/,/<\/assembly>/p')
        for field in '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
            '>true</longPathAware>' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            '>PerMonitorV2</dpiAwareness>' '<requestedExecutionLevel level="asInvoker"'; do
            grep -qF "$field" <<<"$manifest" || { echo "$1: the manifest lacks $field"; rm -rf "$resources"; return 1; }
        done
    fi
    rm -rf "$resources"
}

# The installer, run silently: what it installs, the installed program run
# as a user would, writing nothing but the savestate, and the uninstaller,
# which leaves nothing behind unless the user changed or added demo files:
# those survive a reinstall and the uninstaller.
windows_installer_test() {
    local user=${USER:-$(id -un)} version setup
    local programs=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs
    local menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MIRVO' name
    local checks=build-windows/checks
    version=$(windows_version)
    setup=build-windows/mirvo-$version-setup.exe
    # The sizes the package keeps to, in the MB that windows_package prints.
    local zip=build-windows/mirvo-$version-win64.zip
    [ "$(stat -c %s "$zip")" -le 11000000 ] || { echo "$zip is over 11 MB"; return 1; }
    [ "$(stat -c %s "$setup")" -le 8000000 ] || { echo "$setup is over 8 MB"; return 1; }
    windows_identity_test build-windows/package/mirvo-$version/mirvo.exe || return 1
    windows_identity_test "$setup" "MIRVO $version installer" "mirvo-$version-setup.exe" || return 1
    echo "The program and the installer say what they are: version resource and manifest"

    # A fresh installation: a pass stopped half-way may have left one.
    rm -rf "$programs/MIRVO"

    "$WINE" "$setup" /S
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

    rm -rf "$checks" && mkdir -p "$checks"
    windows_registry >"$checks/registry-before"
    windows_profile >"$checks/profile-before"
    windows/realprogram.sh "$programs/MIRVO" "$programs/MIRVO/demo" 2>&1 |
        grep -v 'FS volume label and serial are not available' || return 1
    windows_registry >"$checks/registry-after"
    windows_profile >"$checks/profile-after"
    windows_written "$checks/registry-before" "$checks/registry-after" >"$checks/registry-written"
    windows_written "$checks/profile-before" "$checks/profile-after" >"$checks/profile-written"
    if [ -s "$checks/registry-written" ] || [ -s "$checks/profile-written" ]; then
        echo "The program wrote outside its savestate:"
        sed 's/^/    /' "$checks/registry-written" "$checks/profile-written"
        return 1
    fi
    echo "The program wrote nothing to the registry (HKCU, HKLM) or the user's profile"

    "$WINE" "$programs/MIRVO/uninstall.exe" /S
    /usr/lib/wine/wineserver -w
    if [ -e "$programs/MIRVO" ] || [ -e "$menu/MIRVO.lnk" ] || "$WINE" reg query "$key" >/dev/null 2>&1; then
        echo "The uninstaller left MIRVO behind"
        return 1
    fi
    echo "The installer installs MIRVO for the user, with a Start-menu entry; the uninstaller removes it"

    # The user's own demo files: a savestate saved with a change, one added.
    local demo=$programs/MIRVO/demo
    "$WINE" "$setup" /S
    /usr/lib/wine/wineserver -w
    printf '\002' | dd of="$demo/level.gs0" bs=1 seek=$((42104 + 256)) conv=notrunc status=none || return 1
    cp "$demo/level.gs0" "$checks/edited.gs0"
    cp "$demo/level.gs0" "$demo/my-level.gs0"
    printf '\003' | dd of="$demo/my-level.gs0" bs=1 seek=$((42104 + 257)) conv=notrunc status=none || return 1
    cp "$demo/my-level.gs0" "$checks/added.gs0"
    "$WINE" "$setup" /S
    /usr/lib/wine/wineserver -w
    cmp -s "$demo/level.gs0" "$checks/edited.gs0" || { echo "A reinstall replaced the user's demo\\level.gs0"; return 1; }
    cmp -s "$demo/my-level.gs0" "$checks/added.gs0" || { echo "A reinstall lost the user's demo\\my-level.gs0"; return 1; }
    [ -f "$demo/demo0.gif" ] || { echo "A reinstall did not install demo\\demo0.gif"; return 1; }
    windows/installerpages.sh "$setup" "$version" 2>&1 |
        grep -v 'FS volume label and serial are not available' || return 1
    cmp -s "$demo/level.gs0" "$checks/edited.gs0" || { echo "A reinstall by its pages replaced demo\\level.gs0"; return 1; }
    cmp -s "$demo/my-level.gs0" "$checks/added.gs0" || { echo "A reinstall by its pages lost demo\\my-level.gs0"; return 1; }
    "$WINE" "$programs/MIRVO/uninstall.exe" /S
    /usr/lib/wine/wineserver -w
    cmp -s "$demo/level.gs0" "$checks/edited.gs0" || { echo "The uninstaller removed the user's demo\\level.gs0"; return 1; }
    cmp -s "$demo/my-level.gs0" "$checks/added.gs0" || { echo "The uninstaller removed the user's demo\\my-level.gs0"; return 1; }
    local left
    left=$(cd "$programs/MIRVO" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$left" = "./demo ./demo/level.gs0 ./demo/my-level.gs0 " ] \
        || { echo "The uninstaller left more or less than the user's files: $left"; return 1; }
    if [ -e "$menu/MIRVO.lnk" ] || "$WINE" reg query "$key" >/dev/null 2>&1; then
        echo "The uninstaller left its Start-menu entry or its registration behind"
        return 1
    fi
    rm -rf "$programs/MIRVO"
    echo "A changed and an added demo savestate survive a silent reinstall, one by the pages, and the uninstaller," \
        "which removes all else"
}
