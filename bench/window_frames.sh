#!/usr/bin/env bash
# Grabs the game window and the editor's field of one build, as the X server shows them, for every
# shipped level: window_frames plays each level for 1200 frames (a two-paddle level once against the
# computer and once against a second player on the keypad) and grabs the main window's client area
# every 40 frames; editor_frames grabs the editor's field after opening the level and after a few
# strokes. Each run has a private Xvfb display with openbox, as the display tests use; the runs are
# shared out over several displays at once.
#
# Usage: bench/window_frames.sh [-j N] [--frames N] [--every N] BUILD_DIR OUT_DIR
#   BUILD_DIR  a build with the benchmarks (bench/window_frames, bench/editor_frames, src/sim/tessaroll-sim)
#   OUT_DIR    made afresh: OUT_DIR/game/LEVEL-OPPONENT/ and OUT_DIR/editor/LEVEL/, each with the PNGs
#              and grabs.txt (one line per grab with the SHA-256 of its pixels), and exit-status
#   -j N       displays at once (default 4)
# The levels are those of this checkout's levels/, so two builds compared with this script play the
# same files. Compare two outputs with diff -r (compare_moves.sh does).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=4
frames=1200
every=40
while [ $# -gt 0 ]; do
    case $1 in
        -j) jobs=$2; shift 2 ;;
        --frames) frames=$2; shift 2 ;;
        --every) every=$2; shift 2 ;;
        -*) echo "window_frames.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
if [ $# -ne 2 ]; then
    echo "usage: bench/window_frames.sh [-j N] [--frames N] [--every N] BUILD_DIR OUT_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
out=$2
for program in bench/window_frames bench/editor_frames src/sim/tessaroll-sim; do
    [ -x "$build/$program" ] || {
        echo "window_frames.sh: $build/$program is missing (a build with -DTESSAROLL_BUILD_BENCH=ON)" >&2
        exit 2
    }
done
for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null || { echo "window_frames.sh: $tool is missing (scripts/install-deps test)" >&2; exit 2; }
done

rm -rf "$out"
mkdir -p "$out/game" "$out/editor" || exit 2
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-frames.XXXXXX") || exit 2
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The runs, one line each: KIND LEVEL OPPONENT (KIND game or editor).
levels=()
while IFS= read -r file; do levels+=("$file"); done < <(find "$root/levels" -maxdepth 1 -name '*.tsl' | LC_ALL=C sort)
: >"$work/runs"
for level in "${levels[@]}"; do
    if "$build/src/sim/tessaroll-sim" level "$level" | grep -q '"multiplayer":true'; then
        echo "game $level computer" >>"$work/runs"
        echo "game $level human" >>"$work/runs"
    else
        echo "game $level none" >>"$work/runs"
    fi
    echo "editor $level -" >>"$work/runs"
done

# One worker per display: its own Xvfb and openbox, then its share of the runs one after the other.
worker() {
    local n=$1 display status kind level opponent name dest
    mkdir -m 700 "$work/$n" "$work/$n/runtime"
    Xvfb -displayfd 3 -noreset -screen 0 1920x1200x24 -nolisten tcp 3>"$work/$n/display" >"$work/$n/xvfb.log" 2>&1 &
    local xvfb=$!
    for _ in $(seq 300); do [ -s "$work/$n/display" ] && break; sleep 0.1; done
    display=:$(head -n 1 "$work/$n/display")
    export DISPLAY=$display
    openbox --sm-disable >"$work/$n/openbox.log" 2>&1 &
    local wm=$!
    trap 'kill "$wm" "$xvfb" 2>/dev/null' EXIT
    for _ in $(seq 300); do
        timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    # The pointer off every window, so that nothing is hovered.
    timeout 5 xdotool mousemove 0 0
    export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/$n/runtime
    export XDG_CONFIG_HOME=$work/$n/config XDG_CACHE_HOME=$work/$n/cache XDG_DATA_HOME=$work/$n/data
    local line=0
    while read -r kind level opponent; do
        line=$((line + 1))
        [ $(((line - 1) % jobs)) = "$n" ] || continue
        name=$(basename "$level" .tsl)
        if [ "$kind" = game ]; then
            dest=$out/game/$name-$opponent
            timeout 300 "$build/bench/window_frames" --level "$level" --opponent "$opponent" \
                --frames "$frames" --every "$every" --out "$dest" >"$work/$n/$name-$opponent.log" 2>&1
        else
            dest=$out/editor/$name
            timeout 300 "$build/bench/editor_frames" --level "$level" --out "$dest" \
                >"$work/$n/$name-editor.log" 2>&1
        fi
        status=$?
        mkdir -p "$dest"
        echo "$status" >"$dest/exit-status"
        if [ "$status" != 0 ]; then
            echo "window_frames.sh: $kind $name ($opponent) failed with status $status:" >&2
            tail -n 5 "$work/$n/$name-$opponent.log" "$work/$n/$name-editor.log" 2>/dev/null >&2
        fi
    done <"$work/runs"
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
}

for n in $(seq 0 $((jobs - 1))); do
    worker "$n" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
pids=()

failed=$(grep -Lx 0 "$out"/*/*/exit-status | wc -l)
runs=$(wc -l <"$work/runs")
grabs=$(find "$out" -name '*.png' | wc -l)
echo "window_frames.sh: $runs runs, $grabs grabs in $out, $failed failed"
[ "$failed" = 0 ]
