#!/usr/bin/env bash
# Times the game from its start to its first painted frame, from outside (first_frame_probe), on a
# private Xvfb display with openbox, in three sound set-ups: SDL's silent "dummy" device, SDL's own
# choice of driver with no sound server running (no PulseAudio, no sound card), and SDL's own choice
# with a PulseAudio server (a null sink) running. Several builds can be timed side by side: the runs
# go round the set-ups and builds in turn, so that the machine's load falls on all of them alike.
# Prints every run, then the median and range of each build in each set-up, and any output of the game.
#
# Usage: bench/first_frame.sh [--runs N] [--level FILE] [NAME=PROGRAM ...]
#   --runs N      runs of each build in each set-up (default 10)
#   --level FILE  the level on the game's command line (default: levels/beispiel.tsl)
#   NAME=PROGRAM  a game program (with its sounds beside it) and the name it is reported under;
#                 default: "game=" the Release tree's game
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=10
level=$root/levels/beispiel.tsl
programs=()
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --level) level=$(realpath "$2"); shift 2 ;;
        *=*) programs+=("${1%%=*}=$(realpath "${1#*=}")"); shift ;;
        *) echo "usage: bench/first_frame.sh [--runs N] [--level FILE] [NAME=PROGRAM ...]" >&2; exit 2 ;;
    esac
done

log() { echo "first_frame: $*" >&2; }
fail() {
    echo "first_frame.sh: $*" >&2
    exit 1
}
WaitLimit=30
OverallLimit=7200
# shellcheck source=../tests/display_support.sh
source "$root/tests/display_support.sh"

"$root/scripts/install-deps" test
build_dir=$root/build/release
cmake --preset release -B "$build_dir" >/dev/null || fail "cmake failed"
cmake --build "$build_dir" --target first_frame_probe tessaroll3000 >/dev/null || fail "the build failed"
probe=$build_dir/bench/first_frame_probe
[ ${#programs[@]} -gt 0 ] || programs=("game=$build_dir/src/app/tessaroll3000")

pulsePid=
finish() {
    local status=$?
    if [ -n "$pulsePid" ]; then
        kill -TERM "$pulsePid" 2>/dev/null
        wait "$pulsePid" 2>/dev/null
    fi
    (exit "$status")
    cleanup
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

require_tools Xvfb openbox xdotool xprop pulseaudio pactl
make_work_folder first-frame
mkdir -m 700 "$work/home" "$work/pulse"
start_display

# A PulseAudio server of our own with one null sink, reached only by the runs that are told its
# address.
pulseEnvironment=(PULSE_SERVER="unix:$work/pulse/native" PULSE_COOKIE="$work/pulse/cookie"
                  PULSE_RUNTIME_PATH="$work/pulse/runtime" PULSE_STATE_PATH="$work/pulse/state")
env HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" "${pulseEnvironment[@]}" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --realtime=no \
    --high-priority=no --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    >"$work/pulseaudio.log" 2>&1 &
pulsePid=$!
pulse_answers() { env "${pulseEnvironment[@]}" pactl list short sinks 2>/dev/null | grep -q nullsink; }
wait_for 15 pulse_answers || fail "the PulseAudio server did not answer (see $work/pulseaudio.log)"

# What every run gets: the X display, private folders, and no sound server unless the set-up names one.
common=(-u SDL_AUDIODRIVER -u PULSE_SERVER -u PULSE_COOKIE -u PULSE_RUNTIME_PATH -u PULSE_STATE_PATH
        -u ALSA_CONFIG_PATH HOME="$work/home" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
        XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data")
setups=(dummy no-server pulseaudio)
setup_environment() {
    case $1 in
        dummy) echo SDL_AUDIODRIVER=dummy ;;
        no-server) ;;
        pulseaudio) printf '%s\n' "${pulseEnvironment[@]}" ;;
    esac
}

results=$work/results
: >"$results"
said=$work/said
: >"$said"
for ((round = 1; round <= runs; ++round)); do
    # Every other round the builds take turns the other way round.
    order=("${programs[@]}")
    if ((round % 2 == 0)); then
        order=()
        for ((i = ${#programs[@]} - 1; i >= 0; --i)); do order+=("${programs[i]}"); done
    fi
    for setup in "${setups[@]}"; do
        mapfile -t extra < <(setup_environment "$setup")
        for entry in "${order[@]}"; do
            name=${entry%%=*}
            program=${entry#*=}
            line=$(cd "$work" && env "${common[@]}" "${extra[@]}" "$probe" "$work/game.log" "$program" "$level") ||
                fail "$name, $setup, run $round: the probe failed ($line)"
            ms=${line#first-frame-ms }
            echo "$setup $name $ms" >>"$results"
            echo "round $round: $setup $name $ms ms"
            if [ -s "$work/game.log" ]; then
                sed "s/^/$setup $name: /" "$work/game.log" >>"$said"
            fi
            sleep 0.3
        done
    done
done

echo
echo "Process start to first painted frame (ms), $runs runs each: median (min–max)"
for setup in "${setups[@]}"; do
    for entry in "${programs[@]}"; do
        name=${entry%%=*}
        awk -v s="$setup" -v n="$name" '$1 == s && $2 == n { print $3 }' "$results" | sort -g |
            awk -v s="$setup" -v n="$name" '
                { v[NR] = $1 }
                END {
                    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                    printf "%-11s %-10s %6.1f (%.1f–%.1f)\n", s, n, m, v[1], v[NR]
                }'
    done
done
if [ -s "$said" ]; then
    echo
    echo "The game printed (first 20 lines):"
    head -n 20 "$said"
fi
passed=1
