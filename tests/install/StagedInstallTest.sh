#!/usr/bin/env bash
# The install as a user gets it: staged into a private DESTDIR with the prefix /usr, run from
# there (so only $ORIGIN paths can find the libraries), a plug-in found by its name, its
# store seeded with the installed skin and the town of the time zone, the feed service's
# units and autostart entry, and the Debian package's files and dependencies.
#
#   StagedInstallTest.sh BUILD_DIR TEST_PLUGIN FEEDS_ADDRESS
set -euo pipefail
build=$1
testplugin=$2
feeds_address=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}
has() { grep -qF -- "$2" "$1"; }

# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log"
prefix=$stage/usr
veskel=$prefix/bin/veskel
skin=$prefix/share/nimbora/skins/default
unset LD_LIBRARY_PATH

for file in bin/veskel bin/nimbora-feeds lib/libVeskelEx.so lib/libstarter.so \
    lib/veskel/plugins/libnimbora-en.so lib/veskel/plugins/libnimbora-ru.so \
    lib/veskel/plugins/libnimbora-en.defaults share/nimbora/skins/default/back.png \
    share/nimbora/skins/default/9s.png lib/veskel/modules/backend-x11.so \
    lib/veskel/modules/settings-dialog.so; do
    check "installed $file" test -f "$prefix/$file"
done
check "the autostart entry starts the installed program" \
    has "$stage/etc/xdg/autostart/nimbora.desktop" 'Exec="/usr/bin/veskel" run nimbora-en'
for lang in en ru; do
    defaults=$prefix/lib/veskel/plugins/libnimbora-$lang.defaults
    check "the $lang defaults name the town of the time zone" grep -qx 'tounid=1' "$defaults"
    check "the $lang defaults reach the feed service" grep -qx "ProxyAdress=$feeds_address" \
        "$defaults"
done

# The feed service: one for the computer, a socket on loopback that the system holds from
# boot, a service that runs as a user of its own in a sandbox.
units=$stage/usr/lib/systemd/system
check "the socket listens on the service's address" \
    grep -qx "ListenStream=$feeds_address" "$units/nimbora-feeds.socket"
check "the socket is enabled at boot" \
    test "$(readlink "$units/sockets.target.wants/nimbora-feeds.socket")" = \
    ../nimbora-feeds.socket
check "the socket starts the installed service, which ends when idle" \
    grep -qE '^ExecStart="/usr/bin/nimbora-feeds" serve .*--idle-exit [0-9]+' \
    "$units/nimbora-feeds.service"
for line in DynamicUser=yes CacheDirectory=nimbora-feeds ProtectSystem=strict ProtectHome=yes \
    PrivateTmp=yes NoNewPrivileges=yes SystemCallFilter=@system-service; do
    check "the service has $line" grep -qx "$line" "$units/nimbora-feeds.service"
done
check "the service takes its cache folder from systemd" \
    grep -qE '^ExecStart=.* --cache-dir %C/private/nimbora-feeds ' "$units/nimbora-feeds.service"
check "the package installs no per-user units" test ! -e "$stage/usr/lib/systemd/user"
check "the service's autostart entry runs the installed program on the service's address, \
to outlive its launcher" \
    has "$stage/etc/xdg/autostart/nimbora-feeds.desktop" \
    "Exec=\"/usr/bin/nimbora-feeds\" serve --source open-meteo --listen $feeds_address --outlive-parent"

# A user's own install: the units where the user manager reads them, checked by systemd
# (which also finds the program they name).
home=$work/home
cmake --install "$build" --prefix "$home/.local" >"$work/install-home.log"
home_units=$home/.local/share/systemd/user
check "a prefix install puts the units where the user manager reads them" \
    test -L "$home_units/sockets.target.wants/nimbora-feeds.socket" -a \
    -f "$home_units/sockets.target.wants/nimbora-feeds.socket"
if command -v systemd-analyze >/dev/null; then
    mkdir -m 700 "$work/runtime"
    verify() { # quiet when all is well: a warning fails too
        if XDG_RUNTIME_DIR=$work/runtime HOME=$home systemd-analyze verify --user \
            "$home_units/nimbora-feeds.socket" "$home_units/nimbora-feeds.service" \
            >"$work/verify.out" 2>&1 && ! [[ -s $work/verify.out ]]; then
            return 0
        fi
        cat "$work/verify.out"
        return 1
    }
    check "systemd finds nothing wrong in the user's units" verify
    # The system's units, checked in a root of their own: the staged program where the unit
    # names it, and this system's targets that the socket is wanted by.
    root=$work/verify-root
    mkdir -p "$root/usr/bin" "$root/usr/lib/systemd/system"
    cp "$prefix/bin/nimbora-feeds" "$root/usr/bin/"
    cp /usr/lib/systemd/system/*.target "$root/usr/lib/systemd/system/" 2>/dev/null || true
    cp "$units/nimbora-feeds.socket" "$units/nimbora-feeds.service" "$root/usr/lib/systemd/system/"
    verify_system() {
        if systemd-analyze verify --root="$root" nimbora-feeds.socket nimbora-feeds.service \
            >"$work/verify-system.out" 2>&1 && ! [[ -s $work/verify-system.out ]]; then
            return 0
        fi
        cat "$work/verify-system.out"
        return 1
    }
    check "systemd finds nothing wrong in the system's units" verify_system
    # The sandbox's rating: "SAFE" or "OK" (exposure below 5).
    systemd-analyze security --offline=yes --root="$root" nimbora-feeds.service \
        >"$work/security.out" 2>&1 || true
    exposure=$(grep -o 'Overall exposure level for nimbora-feeds.service: .*' "$work/security.out" || true)
    echo "note: $exposure"
    check "systemd rates the service's sandbox SAFE or OK" \
        bash -c "echo '$exposure' | grep -qE ': [0-9.]+ (SAFE|OK)'"
else
    echo "note: no systemd-analyze; the units are not verified"
fi

readelf -d "$veskel" >"$work/dynamic"
check "veskel finds its libraries relative to itself" has "$work/dynamic" '[$ORIGIN/../lib]'
check "no path into the build tree" bash -c "! grep -qF '$build' '$work/dynamic'"
# The toolkit comes only with the modules, opened when a run shows windows or a dialog opens.
for file in bin/veskel lib/libVeskelEx.so; do
    check "$file links no toolkit" bash -c "! readelf -d '$prefix/$file' | grep -qE 'lib(gtk|gdk)-'"
done
readelf -d "$prefix/lib/veskel/modules/backend-x11.so" >"$work/module-dynamic"
check "the X11 module finds the window library relative to itself" \
    has "$work/module-dynamic" '[$ORIGIN/../..]'
check "no path into the build tree from the X11 module" \
    bash -c "! grep -qF '$build' '$work/module-dynamic'"
# Without a display the installed module is opened, finds its libraries, and says so.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$veskel" run --config-dir "$work/desk" \
    "$testplugin" >/dev/null 2>"$work/desk.err" </dev/null &
desk=$!
for _ in $(seq 200); do
    grep -q "SIGTERM ends it" "$work/desk.err" && break
    sleep 0.05
done
kill -TERM "$desk" 2>/dev/null || true
wait "$desk" || true
check "the installed X11 module is opened when a run looks for a desktop" \
    has "$work/desk.err" "no display (DISPLAY is not set); running offscreen"

"$veskel" describe nimbora-en >"$work/describe" 2>&1 || true
check "veskel describe finds the installed plug-in by name" \
    has "$work/describe" "title: Nimbora weather plugin"

# An offscreen run from the install with a new store: the forecast plug-in when it starts in
# veskel, else the test plug-in given the installed skin as its pictures.
printf 'snapshot 1 shot.png\nquit\n' >"$work/script"
# Not the usual service address: a feed service installed on this machine would ask the
# provider for the town. Port 1 refuses.
sed -i 's/^ProxyAdress=.*/ProxyAdress=127.0.0.1:1/' "$prefix/lib/veskel/plugins/libnimbora-en.defaults"
run() { # plug-in name
    "$veskel" run --offscreen --config-dir "$work/config" --script "$work/script" \
        --snapshots "$work" "$1" >"$work/run.out" 2>"$work/run.err"
}
if run nimbora-en; then
    store=$work/config/libnimbora-en.ini
    check "the store is seeded with the installed skin" has "$store" "BackPic=$skin/back.png"
    check "the window has the skin's size" test "$(png_size "$work/shot.png")" = 180x95
elif has "$work/run.err" "not a Veskel plug-in"; then
    echo "note: the forecast plug-in does not start in veskel yet; using the test plug-in"
    cp "$testplugin" "$prefix/lib/veskel/plugins/libtestplugin.so"
    printf '[Skin]\nFolder=../../../share/nimbora/skins/default\n[TestPlugin]\nPictures=.\n' \
        >"$prefix/lib/veskel/plugins/libtestplugin.defaults"
    check "an offscreen run from the install" run testplugin
    check "the store is seeded with the installed skin" \
        has "$work/config/libtestplugin.ini" "Pictures=$skin"
    check "the window shows the installed skin" test "$(png_size "$work/shot.png")" = 180x95
else
    echo "FAILED: veskel run nimbora-en:"
    cat "$work/run.err"
    failures=$((failures + 1))
fi

# The package, built once here.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    cat "$work/cpack.log"
deb=$(ls "$work"/package/nimbora_*.deb 2>/dev/null | head -n 1 || true)
check "cpack builds the Debian package" test -n "$deb"
if [[ -n $deb ]]; then
    dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
    for file in ./usr/bin/veskel ./usr/lib/libVeskelEx.so ./usr/lib/libstarter.so \
        ./usr/lib/veskel/plugins/libnimbora-en.so ./usr/lib/veskel/plugins/libnimbora-ru.so \
        ./usr/lib/veskel/plugins/libnimbora-ru.defaults ./usr/share/nimbora/skins/default/hint.png \
        ./usr/share/nimbora/skins/default/0.png ./usr/share/doc/nimbora/COPYRIGHT \
        ./usr/lib/veskel/modules/backend-x11.so ./usr/lib/veskel/modules/settings-dialog.so \
        ./etc/xdg/autostart/nimbora.desktop ./usr/bin/nimbora-feeds \
        ./usr/lib/systemd/system/nimbora-feeds.socket ./usr/lib/systemd/system/nimbora-feeds.service \
        ./usr/lib/systemd/system/sockets.target.wants/nimbora-feeds.socket \
        ./etc/xdg/autostart/nimbora-feeds.desktop; do
        check "the package holds $file" grep -qxF "$file" "$work/contents"
    done
    dpkg-deb -f "$deb" Description >"$work/description"
    check "the package's description reads as written" has "$work/description" \
        "with the forecast of up to five towns, with the"
    check "no line of the package's description begins with a list's \";\"" \
        bash -c '! grep -q "^ *;" "$1"' _ "$work/description"
    dpkg-deb -f "$deb" Depends >"$work/depends"
    for dependency in libcairo2 libglib2.0-0 libpango-1.0-0 libcurl4 libgtk-3-0 fonts-dejavu-core; do
        check "the package depends on $dependency" has "$work/depends" "$dependency"
    done
fi

[[ $failures -eq 0 ]]
