#!/usr/bin/env bash
# Starts the game as the Debian package installs it, on a virtual X display with a window manager:
# unpacked into a scratch root and started through its command link in usr/games. The main window
# must appear; the open dialog must start in the installed levels (a level that lies only there is
# loaded by its bare name); Spiel, Beenden must end the game with exit status 0. Then the command of
# the installed desktop entry, given a level file as a desktop gives it, must start the game with
# that level loaded.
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
ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[installed %3ds] %s\n' "$SECONDS" "$*" >&2; }
fail() {
    printf 'installed game test FAILED in step "%s": %s\n' "$step" "$*" >&2
    exit 1
}

trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

menu() {
    game_alive
    active_is "$mainWindow" || fail "the main window does not have the focus before Alt+$1"
    choose_from_menu "$1" "$2"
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

make_work_folder installed
require_tools Xvfb openbox xdotool xprop xwininfo import convert dpkg-deb timeout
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
start_display

begin_step "starting the installed game through usr/games/tessaroll3000"
start_game "$command"
await_first_window
mainWindow=$(await_window "$Caption") || exit 1
await_active "$mainWindow" "main"
wait_for "$WaitLimit" playfield_is "$White" || fail "the playfield is not white before a level is loaded"
# The program file the process runs is the one in the private folder, beside its sounds.
[ "$(readlink "/proc/$gamePid/exe")" = "$(readlink -f "$command")" ] ||
    fail "the process runs $(readlink "/proc/$gamePid/exe"), not $(readlink -f "$command")"

begin_step "the open dialog starts in the installed levels"
menu s l
answer_file_dialog "Öffnen" "$onlyHere"
await_active "$mainWindow" "main"
wait_for "$WaitLimit" playfield_is "$Cream" ||
    fail "the level $onlyHere, only in the installed levels, was not loaded by its name"

begin_step "quitting with Spiel, Beenden"
menu s b
expect_clean_exit

begin_step "the desktop entry's command for a level file, as a desktop runs it"
entry=$root/usr/share/applications/example.tessaroll.Tessaroll3000.desktop
exec=$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null)
[ "${exec#* }" = "%f" ] || fail "the desktop entry's command is \"$exec\", not a command with %f"
program=$(PATH=$root/usr/games command -v "${exec%% *}") ||
    fail "the desktop entry's command ${exec%% *} is not in usr/games"
start_game "$program" "$single"
await_first_window
mainWindow=$(await_window "$Caption") || exit 1
await_active "$mainWindow" "main"
wait_for "$WaitLimit" playfield_is "$Cream" || fail "the level $single on the command line was not loaded"
menu s b
expect_clean_exit

passed=1
log "all steps passed"
