# Debian packages the build, the tests and the player need. Sourced by scripts/run, test, bench.
GYROLA_PACKAGES="cmake g++ clang libclang-rt-14-dev make pkg-config libsdl2-dev libfreetype-dev \
libfontconfig-dev libharfbuzz-dev libfribidi-dev fonts-dejavu-core libpng-dev libgtest-dev \
libgmock-dev libbenchmark-dev libmpg123-dev libsoxr-dev lame mpg123 clang-format xvfb xauth xdotool \
x11-apps libx11-dev ccache libpulse-dev"
# The formats beside MP3: their libraries' headers (each library is opened when first needed),
# and the encoders and reference decoders that the tests make and check their files with.
GYROLA_PACKAGES+=" libflac-dev libvorbis-dev libopusfile-dev libavformat-dev libavcodec-dev \
libavutil-dev flac vorbis-tools opus-tools ffmpeg sox"
# The fonts beyond DejaVu Sans draw what it lacks (Chinese and Japanese, colour emoji, Thai,
# Devanagari, Urdu, Bengali, Tamil, Ethiopic; and a monochrome font with emoji, as desktops
# have it beside the colour one); the tests draw with them.
GYROLA_PACKAGES+=" fonts-wqy-microhei fonts-noto-color-emoji fonts-tlwg-loma-otf fonts-lohit-deva \
fonts-noto-core fonts-symbola"
# The Debian package: its manual page, its dependencies found from the binary, its checks.
GYROLA_PACKAGES+=" help2man dpkg-dev file lintian appstream"
# The desktop's media controls: the session bus, and the tests' private bus and its client.
GYROLA_PACKAGES+=" libsystemd-dev dbus-daemon playerctl systemd"
# The sound through a real sound server: the tests' own PulseAudio and its recorder.
GYROLA_PACKAGES+=" pulseaudio pulseaudio-utils"
# Wayland alone: the tests' own compositor, nested in their X server.
GYROLA_PACKAGES+=" weston"

# Installs what is missing: with apt-get as root, otherwise prints the one line to run.
gyrola_install_deps() {
    local missing=()
    for p in $GYROLA_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" = 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "Missing packages. Run:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}

# Configures and builds into $1 with the given extra CMake arguments; GYROLA_TARGET, when set,
# builds only that target.
# Objects come from ccache when it has them: keyed on paths relative to the tree, so clones and
# worktrees of the project share one cache.
gyrola_build() {
    local dir=$1; shift
    local launcher=()
    if command -v ccache >/dev/null; then
        export CCACHE_BASEDIR="$GYROLA_ROOT" CCACHE_NOHASHDIR=1
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$GYROLA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)" ${GYROLA_TARGET:+--target "$GYROLA_TARGET"}
}
