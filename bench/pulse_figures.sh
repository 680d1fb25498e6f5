#!/usr/bin/env bash
# Run by scripts/bench --compare under xvfb-run: a PulseAudio server of its own on a null sink,
# as users hear the player through, and one minute of TRACK played through it by the desktop
# player, by `mpg123 -o pulse` and by cmus, one after the other. Prints, for each, its CPU time
# and the server's while it played (the run times of their threads), in ms.
#   pulse_figures.sh PLAYER STORAGE CONFIG_DIR TRACK
# STORAGE holds one folder with TRACK: the first taps open Explore, the folder, the track.
set -euo pipefail
player=$1 storage=$2 config=$3 track=$4
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run HOME=$work TERM=xterm
mkdir -p "$XDG_RUNTIME_DIR" "$HOME/.config/cmus"
chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=null" \
    --load=module-native-protocol-unix 2>/dev/null &
server=$!
client=
cleanup() {
    [ -n "$client" ] && kill "$client" 2>/dev/null
    kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

# Nanoseconds the threads of process $1 have run.
runtime() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d", ns}'; }
# Prints "NAME client_ms server_ms" over the next 50 s of process $2 playing.
measure() {
    local c0 s0
    c0=$(runtime "$2") s0=$(runtime "$server")
    sleep 50
    echo "$1 $(( ($(runtime "$2") - c0) / 1000000 )) $(( ($(runtime "$server") - s0) / 1000000 ))"
}

"$player" --storage "$storage" --config-dir "$config" --scale 1 \
    2>/dev/null &
client=$!
window=$(xdotool search --sync --pid "$client" | head -1)
sleep 1
for _ in 1 2 3; do xdotool mousemove --window "$window" 120 220 click 1; sleep 0.3; done
sleep 1
measure player "$client"
kill "$client"; wait "$client" 2>/dev/null || true

mpg123 -q -o pulse "$track" &
client=$!
sleep 2
measure mpg123 "$client"
kill "$client"; wait "$client" 2>/dev/null || true

printf 'set mpris=false\nset output_plugin=pulse\n' >"$HOME/.config/cmus/rc"
# cmus wants a terminal: script(1) gives it one.
script -qfc "cmus --listen $work/cmus.socket" /dev/null >/dev/null 2>&1 </dev/null &
terminal=$!
for _ in $(seq 100); do [ -S "$work/cmus.socket" ] && break; sleep 0.1; done
cmus-remote --server "$work/cmus.socket" -C "player-play $track"
client=$(pgrep -P "$terminal" -x cmus)
sleep 2
measure cmus "$client"
cmus-remote --server "$work/cmus.socket" -C quit
client=
