#!/usr/bin/env bash
# The game on a Wayland desktop draws its playfield exactly as on X11. Each shipped level is started
# with its file on the command line, once on a virtual X display with a window manager and once on a
# headless Wayland compositor (weston, which has no input there), and the Wayland screenshot must
# hold the X11 window's 765 x 560 playfield pixel for pixel: background, bricks, ball, paddles and
# the status panel. The game runs natively on Wayland: it is given no X display to fall back to.
#
#   wayland_display_test.sh PROGRAM LEVELS
#
# PROGRAM is the built tessaroll3000, LEVELS the folder of the shipped levels. Needs Xvfb, openbox,
# xdotool, xwininfo, ImageMagick, python3, weston and Qt's Wayland plugin (scripts/install-deps test
# installs them). A failing step is named on stderr; the screenshots and the game's output are then
# kept in the work folder it names.
set -uo pipefail

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir

readonly FieldWidth=765
readonly FieldHeight=560
readonly BallCorner=375,520  # the ball's see-through top-left pixel at the start: the background
readonly Cream=253,241,200
readonly Caption="Tessaroll 3000        www.tessaroll.example"

readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-300}
readonly WaitLimit=20

program=${1:?usage: wayland_display_test.sh PROGRAM LEVELS}
levels=$(cd "${2:?usage: wayland_display_test.sh PROGRAM LEVELS}" && pwd) || exit 1
# Every shipped level: the grid, free bricks, and the two-paddle levels with paddle 2 at the top
# (against the computer).
mapfile -t Levels < <(cd "$levels" && ls -- *.tsl)

step="setting up"
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[wayland %3ds] %s\n' "$SECONDS" "$*" >&2; }

fail() {
    printf 'Wayland display test FAILED in step "%s": %s\n' "$step" "$*" >&2
    [ -s "$work/weston.log" ] && { echo "--- weston's output (last 20 lines) ---" >&2; tail -n 20 "$work/weston.log" >&2; }
    exit 1
}

trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

require_tools Xvfb openbox xdotool xwininfo convert python3 weston weston-screenshooter
qtPlugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$qtPlugins/platforms/libqwayland-generic.so" ] ||
    fail "Qt's Wayland plugin is missing (package qt6-wayland; scripts/install-deps test installs it)"

make_work_folder wayland

# Ends the game started last and waits for it.
stop_game() {
    [ -n "$gamePid" ] || return 0
    kill -TERM "$gamePid" 2>/dev/null
    wait "$gamePid" 2>/dev/null
    gamePid=
}

# The playfield pixel at X,Y of a screenshot whose playfield starts at fieldX, fieldY.
field_pixel() {
    x convert "$1" -crop "1x1+$((fieldX + $2))+$((fieldY + $3))" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# ---------------------------------------------------------------------------------------------------
# Each level's playfield as the game shows it on X11

begin_step "X11 pictures"
start_display
for level in "${Levels[@]}"; do
    start_game "$program" "$levels/$level"
    mainWindow=$(await_window "$Caption") || exit 1
    measure_window "$mainWindow"
    fieldX=$clientX
    fieldY=$((clientY + clientH - FieldHeight))
    end=$((SECONDS + WaitLimit))
    until file=$(shot "x11 ${level%.tsl}") && [ "$(field_pixel "$file" "${BallCorner%,*}" "${BallCorner#*,}")" = "$Cream" ]; do
        game_alive
        [ "$SECONDS" -ge "$end" ] && fail "$level: no playfield on X11 within ${WaitLimit} s (see $file)"
        sleep 0.2
    done
    x convert "$file" -crop "${FieldWidth}x${FieldHeight}+$fieldX+$fieldY" +repage "$work/x11-${level%.tsl}.png" ||
        fail "could not crop the playfield out of $file"
    stop_game
    log "$level: X11 playfield taken"
done

# ---------------------------------------------------------------------------------------------------
# The same levels on Wayland

begin_step "starting weston"
WaylandRuntime=$work/wayland-runtime
mkdir -m 700 "$WaylandRuntime" "$work/wayland-shots"
export WaylandRuntime WAYLAND_DISPLAY=tessaroll-wayland
# Headless, drawn in memory; --debug lets weston-screenshooter read the screen. Only Wayland clients:
# no X server of its own.
XDG_RUNTIME_DIR=$WaylandRuntime weston --no-config --backend=headless-backend.so --use-pixman --debug \
    --width=1280 --height=1024 --socket="$WAYLAND_DISPLAY" --idle-time=0 >"$work/weston.log" 2>&1 &
compositorPid=$!
wait_for "$WaitLimit" test -S "$WaylandRuntime/$WAYLAND_DISPLAY" || fail "weston opened no socket"
log "weston on $WAYLAND_DISPLAY"

# A screenshot of the whole Wayland screen; prints its file name.
wayland_shot() {
    local count file
    count=$(($(cat "$work/shots" 2>/dev/null || echo 0) + 1))
    echo "$count" >"$work/shots"
    file=$(printf '%s/%03d-%s.png' "$work" "$count" "${1// /-}")
    rm -f "$work/wayland-shots"/*.png
    (cd "$work/wayland-shots" && XDG_RUNTIME_DIR=$WaylandRuntime x weston-screenshooter) >/dev/null 2>&1 || return 1
    mv "$work/wayland-shots"/*.png "$file" 2>/dev/null || return 1
    echo "$file"
}

for level in "${Levels[@]}"; do
    begin_step "Wayland: $level"
    GamePlatform=wayland start_game "$program" "$levels/$level"
    end=$((SECONDS + WaitLimit))
    while :; do
        game_alive
        if file=$(wayland_shot "wayland ${level%.tsl}") &&
            at=$(python3 "$ScriptDir/find_picture.py" "$file" "$work/x11-${level%.tsl}.png" 2>"$work/find.out"); then
            break
        fi
        if [ "$SECONDS" -ge "$end" ]; then
            fail "$level: the playfield as X11 shows it is not on the Wayland screen within ${WaitLimit} s ($(cat "$work/find.out" 2>/dev/null); see ${file:-no screenshot})"
        fi
        sleep 0.3
    done
    stop_game
    log "$level: the Wayland screen shows the X11 playfield at $at"
done

passed=1
log "passed"
