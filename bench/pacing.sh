#!/usr/bin/env bash
# Measures the real game window on a private X display with a window manager: the time from start to
# the first full frame, the processor time with no game, while playing and while paused (the whole
# process and each of its threads, with wake-ups), the frame spacing while playing, and the resident
# memory. Prints the report with each goal beside it.
#
# Usage: bench/pacing.sh [--seconds N] [--rest-seconds N] [--level FILE]
#   --seconds N       how long the ball follower plays (default 20)
#   --rest-seconds N  how long it measures with no game and paused (default 10 each)
#   --level FILE      the level to play (default: levels/beispiel.tsl)
# PACING_BUILD_DIR chooses the Release build folder (default: build/release). SDL plays on its silent
# "dummy" device unless SDL_AUDIODRIVER says otherwise (e.g. "alsa" for a machine without a sound
# server, or "pulseaudio" with one).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_dir=${PACING_BUILD_DIR:-$root/build/release}

"$root/scripts/install-deps" test

cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target pacing_bench

xvfb_pid=
openbox_pid=
runtime_dir=
cleanup() {
    local status=$?
    if [ -n "$openbox_pid" ]; then
        kill "$openbox_pid" 2>/dev/null || true
        wait "$openbox_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [ -n "$runtime_dir" ]; then
        rm -rf "$runtime_dir"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A display number nobody uses; should another server take it first, the next one is tried.
display=
for n in $(seq 90 199); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
        continue
    fi
    # -noreset: a server resetting as its last client leaves drops whoever connects in that moment.
    Xvfb ":$n" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if xdpyinfo -display ":$n" >/dev/null 2>&1; then
            display=":$n"
            break
        fi
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    if [ -n "$display" ]; then
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
if [ -z "$display" ]; then
    echo "pacing.sh: could not start Xvfb" >&2
    exit 1
fi
export DISPLAY=$display

# The window manager frames the game's window as on a desktop; wait until it has taken the screen.
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    sleep 0.05
done

runtime_dir=$(mktemp -d)
chmod 0700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export QT_QPA_PLATFORM=xcb

# The moment of the launch goes along, so the program can report the time before its main.
(TESSAROLL_LAUNCHED_AT=$EPOCHREALTIME exec "$build_dir/bench/pacing_bench" "$@")
