#!/usr/bin/env bash
# Run by scripts/bench --compare under xvfb-run: the desktop player in its window with SDL's
# dummy sound, idle for 10 s and then playing for 30 s. Prints its CPU ticks idle, its CPU
# time playing in ms (the run times of its threads: ticks are too coarse for 30 s of a few
# hundredths) and its peak resident memory in kB.
#   desktop_figures.sh PLAYER STORAGE CONFIG_DIR
# STORAGE holds one folder with one track: the first taps open Explore, the folder, the track.
set -euo pipefail
SDL_AUDIODRIVER=dummy "$1" --storage "$2" --config-dir "$3" --scale 1 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Nanoseconds each thread has run, by thread id.
runtimes() { for t in /proc/$pid/task/*; do echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat")"; done; }
window=$(xdotool search --sync --pid "$pid" | head -1)
sleep 3
a=$(ticks)
sleep 10
b=$(ticks)
echo "idle $((b - a))"
for _ in 1 2 3; do
    xdotool mousemove --window "$window" 120 220 click 1
    sleep 0.3
done
before=$(runtimes)
sleep 30
after=$(runtimes)
echo "playing $(LC_ALL=C join <(echo "$before") <(echo "$after") |
    awk '{ns += $3 - $2} END {printf "%.1f", ns / 1e6}')"
echo "rss $(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
