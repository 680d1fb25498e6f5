#!/usr/bin/env bash
# The Debian package as users get it: built by cpack from a Release build of the program,
# its control data and files read back with dpkg-deb, unpacked into a scratch root where the
# installed player runs on its installed demo library, and checked by lintian.
#
# package_test.sh SOURCE_DIR BUILD_DIR VERSION [CMAKE ARGUMENTS...]
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3
shift 3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() { echo "== $*" >&2; }

step "build the program in Release and make the package"
# Objects come from ccache when the build uses it, keyed on paths relative to the tree.
export CCACHE_BASEDIR=$source_dir CCACHE_NOHASHDIR=1
# Only the program and what it installs: install does not wait for the whole tree.
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DGYROLA_TESTS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target gyrola gyrola_manual gyrola_changelog >/dev/null
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$build_dir/gyrola_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb; made: $(ls "$build_dir"/*.deb 2>/dev/null)" >&2; exit 1; }

step "control data"
dpkg-deb -I "$deb" >&2
# The package names of Depends, one a line.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
root=$scratch/root
dpkg -x "$deb" "$root"
player=$root/usr/bin/gyrola
# The package that holds a library, by the path the loader finds it at or the file it names.
owner() {
    local found
    for path in "$1" "$(realpath "$1")"; do
        found=$(dpkg -S "$path" 2>/dev/null | head -1) && [ -n "$found" ] && break
    done
    echo "${found%%:*}"
}
# Depends names the package that holds the library $1, found at $2.
held() {
    local package
    package=$([ -n "$2" ] && owner "$2")
    if [ -z "$package" ]; then
        fail "no package holds $1 (found at '$2')"
    elif ! grep -qxF "$package" <<<"$depends"; then
        fail "Depends lacks $package, which holds $1"
    fi
}
# Each library the program links (not those they link in turn), where the loader finds it.
loaded=$(ldd "$player")
for library in $(readelf -d "$player" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    held "$library" "$(awk -v name="$library" '$1 == name && $3 ~ /^\// { print $3 }' <<<"$loaded")"
done
# Opened at run time, so no linker sees them: SDL, libsystemd, HarfBuzz, FriBidi and the
# decoders' libraries, by the names the program opens them by, and the face the text is drawn in.
for library in libSDL2-2.0.so.0 libsystemd.so.0 libharfbuzz.so.0 libfribidi.so.0 \
    libFLAC.so.12 libvorbisfile.so.3 libopusfile.so.0 libavformat.so.59 libavcodec.so.59 \
    libavutil.so.57; do
    held "$library" "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$library"
done
grep -qxF fonts-dejavu-core <<<"$depends" || fail "Depends lacks fonts-dejavu-core"
# The fonts of the other scripts are recommended, so that a minimal install may leave them out.
recommends=$(dpkg-deb -f "$deb" Recommends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
for font in fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji; do
    grep -qxF "$font" <<<"$recommends" || fail "Recommends lacks $font"
done

step "installed files"
share=$root/usr/share
for file in applications/gyrola.desktop metainfo/org.gyrola.Gyrola.metainfo.xml \
    icons/hicolor/48x48/apps/gyrola.png icons/hicolor/256x256/apps/gyrola.png \
    man/man6/gyrola.6.gz doc/gyrola/copyright doc/gyrola/changelog.gz; do
    [ -f "$share/$file" ] || fail "no $file"
done
appstreamcli validate --no-net "$share"/metainfo/*.xml >&2 || fail "AppStream data"
# The kiosk's unit starts the installed player on the whole screen, again if it dies; systemd
# reads it without a complaint (its command put where the scratch root holds it).
unit=$root/usr/lib/systemd/user/gyrola-kiosk.service
if [ ! -f "$unit" ]; then
    fail "no usr/lib/systemd/user/gyrola-kiosk.service"
else
    grep -qx 'ExecStart=/usr/bin/gyrola --fullscreen $GYROLA_KIOSK_OPTIONS' "$unit" ||
        fail "the kiosk unit does not start /usr/bin/gyrola --fullscreen"
    grep -qx 'Restart=on-failure' "$unit" || fail "the kiosk unit does not restart the player"
    sed "s|=/usr/bin/gyrola|=$player|" "$unit" >"$scratch/gyrola-kiosk.service"
    verified=$(systemd-analyze verify --man=no "$scratch/gyrola-kiosk.service" 2>&1) &&
        [ -z "$verified" ] || fail "systemd finds fault with the kiosk unit: $verified"
fi
# The manual is the help text: every option the program names is in it.
manual=$(MANWIDTH=100 man -l "$share/man/man6/gyrola.6.gz" 2>/dev/null)
for option in $("$player" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$manual" || fail "the manual page lacks $option"
done
zcat "$share/doc/gyrola/changelog.gz" >"$scratch/changelog"
logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version) || logged="nothing readable"
[ "$logged" = "$version" ] || fail "the changelog's latest version is $logged, not $version"

step "the installed player on its installed demo library"
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
printf 'key RETURN\nkey RETURN\nkey RETURN\nkey RETURN\nwait 1500\n' >"$scratch/play.script"
if ! env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_RUNTIME_DIR="$scratch/run" "$player" --headless --script "$scratch/play.script" \
    --audio-out "$scratch/play.wav" 2>"$scratch/err"; then
    fail "the installed player failed: $(cat "$scratch/err")"
fi
grep -qx "gyrola: storage: $share/gyrola/demo" "$scratch/err" ||
    fail "the installed player did not browse its demo library: $(cat "$scratch/err")"
# Explore, the first folder, its first track: something is heard.
[ -n "$(tail -c +45 "$scratch/play.wav" | tr -d '\0' | head -c 1)" ] ||
    fail "the installed player played nothing"

step "lintian"
lintian --fail-on error --display-info "$deb" >&2 || fail "lintian found errors"

[ "$failures" = 0 ] || exit 1
echo "The package $(basename "$deb") is complete." >&2
