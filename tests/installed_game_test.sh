#!/usr/bin/env bash
# Starts the game as the Debian package installs it, on a virtual X display with a window manager:
# unpacked into a scratch root and started through its command link in usr/games. The main window
# must appear; the open dialog must start in the installed levels (a level that lies only there is
# loaded by its bare name); Spiel, Beenden must end the game with exit status 0.
#
#   installed_game_test.sh PACKAGE
#
# Needs Xvfb, openbox, xdotool, xprop, xwininfo and ImageMagick (scripts/install-deps test).
set -uo pipefail

package=${1:?usage: installed_game_test.sh PACKAGE}
readonly Caption="Tessaroll 3000        www.tessaroll.example"
readonly FieldHeight=560
readonly White=255,255,255
readonly Cream=253,241,200
readonly WaitLimit=20
readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-180}

step="setting up"
work=
xvfbPid=
wmPid=
gamePid=
watchdogPid=
passed=0

log() { printf '[installed %3ds] %s\n' "$SECONDS" "$*" >&2; }
begin_step() { step=$1; log "step $step"; }
fail() {
    printf 'installed game test FAILED in step "%s": %s\n' "$step" "$*" >&2
    exit 1
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    for pid in "$gamePid" "$wmPid" "$xvfbPid"; do
        [ -n "$pid" ] || continue
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    [ -n "$watchdogPid" ] && kill "$watchdogPid" 2>/dev/null && wait "$watchdogPid" 2>/dev/null
    if [ -n "$work" ]; then
        if [ "$passed" = 1 ]; then
            rm -rf "$work"
        else
            if [ -s "$work/game.log" ]; then
                echo "--- the game's output (last 40 lines) ---" >&2
                tail -n 40 "$work/game.log" >&2
            fi
            echo "Screenshots and logs are kept in $work" >&2
        fi
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

x() { timeout 15 "$@"; }

wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    while ! "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

game_alive() { kill -0 "$gamePid" 2>/dev/null || fail "the game exited unexpectedly"; }
game_gone() { ! kill -0 "$gamePid" 2>/dev/null; }

wm_running() {
    kill -0 "$wmPid" 2>/dev/null || fail "openbox exited (see $work/openbox.log)"
    x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

windows_named() {
    local id
    for id in $(x xdotool search --onlyvisible --pid "$gamePid" 2>/dev/null); do
        [ "$(x xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
    done
}

await_window() {
    local name=$1 found=
    local end=$((SECONDS + WaitLimit))
    while :; do
        game_alive
        found=$(windows_named "$name")
        [ "$(printf '%s' "$found" | grep -c .)" = 1 ] && break
        [ "$SECONDS" -ge "$end" ] && fail "no single visible window \"$name\" appeared (found: ${found:-none})"
        sleep 0.1
    done
    echo "$found"
}

is_unmapped() { ! x xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
active_is() { [ "$(x xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
await_active() { wait_for "$WaitLimit" active_is "$1" || fail "window $2 did not get the focus"; }

menu_open() {
    local id
    for id in $(x xdotool search --onlyvisible --pid "$gamePid" 2>/dev/null); do
        x xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
menu_closed() { ! menu_open; }

menu() {
    game_alive
    active_is "$mainWindow" || fail "the main window does not have the focus before Alt+$1"
    x xdotool key "alt+$1"
    wait_for "$WaitLimit" menu_open || fail "Alt+$1 opened no menu"
    x xdotool key "$2"
    wait_for "$WaitLimit" menu_closed || fail "the menu stayed open after \"$2\""
}

# "r,g,b" of the screen at playfield position (2, 2), just below the menu bar.
playfield_corner() {
    local info clientX clientY clientH
    info=$(x xwininfo -id "$mainWindow") || return 1
    clientX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    clientY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    clientH=$(sed -n 's/^ *Height: *//p' <<<"$info")
    x import -window root "$work/screen.png" || return 1
    x convert "$work/screen.png" -crop "1x1+$((clientX + 2))+$((clientY + clientH - FieldHeight + 2))" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
playfield_is() { [ "$(playfield_corner)" = "$1" ]; }

# ---------------------------------------------------------------------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-installed.XXXXXX") || fail "no work folder"
mkdir -m 700 "$work/runtime" "$work/config" "$work/cache" "$work/data"
(
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep "$OverallLimit" &
    sleeper=$!
    wait "$sleeper" && kill -TERM $$
) >/dev/null 2>&1 &
watchdogPid=$!

for tool in Xvfb openbox xdotool xprop xwininfo import convert dpkg-deb timeout; do
    command -v "$tool" >/dev/null || fail "missing tool: $tool (scripts/install-deps test installs it)"
done
[ -f "$package" ] || fail "no package at $package"

begin_step "unpacking the package"
root=$work/root
dpkg-deb -x "$package" "$root" || fail "dpkg-deb could not unpack $package"
command=$root/usr/games/tessaroll3000
[ -L "$command" ] || fail "no command link usr/games/tessaroll3000 in the package"
# A level that lies only in the installed levels folder: the open dialog finds it by its bare name
# only when it starts there, not in the source tree's levels.
levels=$root/usr/share/tessaroll3000/levels
onlyHere=nur-installiert-$$.tsl
first=$(find "$levels" -maxdepth 1 -name '*.tsl' | sort | head -n 1)
[ -n "$first" ] || fail "the package has no levels"
# A single-player level: the game starts without an opponent.
single=$(grep -l -i -E '^multiplayer *= *0' "$levels"/*.tsl | head -n 1)
[ -n "$single" ] || fail "the package has no single-player level"
cp "$single" "$levels/$onlyHere"

begin_step "starting the display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
wait_for 30 test -s "$work/display" || fail "Xvfb gave no display number"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
wait_for 30 x xdotool getdisplaygeometry >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wmPid=$!
wait_for 30 wm_running || fail "openbox did not start"

begin_step "starting the installed game through usr/games/tessaroll3000"
(
    export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/runtime
    export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
    cd "$work"
    exec "$command"
) >"$work/game.log" 2>&1 &
gamePid=$!
searchEnd=$((SECONDS + WaitLimit))
until timeout 2 xdotool search --sync --pid "$gamePid" >/dev/null 2>&1; do
    game_alive
    [ "$SECONDS" -ge "$searchEnd" ] && fail "the game opened no window within ${WaitLimit} s"
done
mainWindow=$(await_window "$Caption") || exit 1
await_active "$mainWindow" "main"
wait_for "$WaitLimit" playfield_is "$White" || fail "the playfield is not white before a level is loaded"
# The program file the process runs is the one in the private folder, beside its sounds.
[ "$(readlink "/proc/$gamePid/exe")" = "$(readlink -f "$command")" ] ||
    fail "the process runs $(readlink "/proc/$gamePid/exe"), not $(readlink -f "$command")"

begin_step "the open dialog starts in the installed levels"
menu s l
dialog=$(await_window "Öffnen") || exit 1
await_active "$dialog" "\"Öffnen\""
x xdotool type --delay 20 "$onlyHere"
x xdotool key Return
wait_for "$WaitLimit" is_unmapped "$dialog" || fail "the open dialog did not close after Enter"
await_active "$mainWindow" "main"
wait_for "$WaitLimit" playfield_is "$Cream" ||
    fail "the level $onlyHere, only in the installed levels, was not loaded by its name"

begin_step "quitting with Spiel, Beenden"
menu s b
wait_for "$WaitLimit" game_gone || fail "the game still runs ${WaitLimit} s after Beenden"
wait "$gamePid"
status=$?
gamePid=
[ "$status" = 0 ] || fail "the game exited with status $status"

passed=1
log "all steps passed"
