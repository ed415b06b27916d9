#!/usr/bin/env bash
# Starts the game as the Debian package installs it, on a virtual X display with a window manager:
# unpacked into a scratch root and started through its command link in usr/games. The main window
# must appear; the open dialog must start in the installed levels (a level that lies only there is
# loaded by its bare name); Spiel, Beenden must end the game with exit status 0. Then xdg-open of a
# level file, with the package's desktop entries and level type alone, must start the installed game
# with that level loaded, and the editor's entry must open it in the editor; the windows' class must
# be the one their entries name.
#
#   installed_game_test.sh PACKAGE
#
# Needs Xvfb, openbox, xdotool, xprop, xwininfo, ImageMagick, xdg-utils, gio and the MIME and desktop
# database tools (scripts/install-deps test).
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
require_tools Xvfb openbox xdotool xprop xwininfo import convert dpkg-deb timeout xdg-open gio \
    update-mime-database update-desktop-database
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

# A desktop's way: xdg-open, as GNOME's and most file managers open a file (through GLib), with the
# package's desktop entries, its level type and the caches the system's triggers make from them,
# and no other; the programs found in the package's usr/games and usr/bin.
desktop_env=(/usr/bin/env -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DESKTOP_SESSION
             XDG_CURRENT_DESKTOP=GNOME DBUS_SESSION_BUS_ADDRESS=disabled:
             XDG_DATA_DIRS="$root/usr/share" XDG_CONFIG_DIRS="$work/config"
             PATH="$root/usr/games:$root/usr/bin:$PATH")

# The class of the X11 window ID (WM_CLASS, its second word), which a desktop matches with the
# entry's StartupWMClass.
window_class() { x xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'; }
entry_key() { sed -n "s/^$2=//p" "$root/usr/share/applications/$1.desktop"; }

# Adopts the program that a launcher started (and then left) as the one under test: the process of
# the visible window captioned CAPTION (its id in adoptedWindow), which must run PROGRAM with the file
# ARGUMENT.
any_window_named() {
    local id
    for id in $(x xdotool search --onlyvisible --name . 2>/dev/null); do
        [ "$(x xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}
adopt_launched() {
    local caption=$1 program=$2 argument=$3
    wait_for "$WaitLimit" any_window_named "$caption" >/dev/null ||
        fail "no window \"$caption\" appeared (see $work/game.log)"
    adoptedWindow=$(any_window_named "$caption")
    gamePid=$(x xdotool getwindowpid "$adoptedWindow") || fail "the window \"$caption\" names no process"
    [ "$(readlink "/proc/$gamePid/exe")" = "$(readlink -f "$program")" ] ||
        fail "the window \"$caption\" belongs to $(readlink "/proc/$gamePid/exe"), not $program"
    tr '\0' '\n' <"/proc/$gamePid/cmdline" | grep -q -x -F "$argument" ||
        fail "$program was started with \"$(tr '\0' ' ' <"/proc/$gamePid/cmdline")\", not with $argument"
}

# A program that this script did not start itself ends; its exit status is its parent's to know.
expect_adopted_exit() {
    wait_for "$WaitLimit" game_gone || fail "$1 still runs ${WaitLimit} s after it was told to quit"
    gamePid=
}

begin_step "a level file opened with xdg-open starts the game with the level"
# The game's entry names its command by its full path in /usr/games; unpacked here, that lies in
# the root.
sed -i "s|^Exec=/usr/|Exec=$root/usr/|" "$root"/usr/share/applications/*.desktop
update-mime-database "$root/usr/share/mime" >/dev/null || fail "update-mime-database failed on the package's level type"
update-desktop-database "$root/usr/share/applications" || fail "update-desktop-database failed"
start_game "${desktop_env[@]}" xdg-open "$single"
wait_for "$WaitLimit" game_gone || fail "xdg-open did not return"
wait "$gamePid" || fail "xdg-open $single failed (see $work/game.log)"
adopt_launched "$Caption" "$root/usr/lib/tessaroll3000/tessaroll3000" "$single"
mainWindow=$adoptedWindow
await_active "$mainWindow" "main"
wait_for "$WaitLimit" playfield_is "$Cream" || fail "the level $single opened with xdg-open was not loaded"
class=$(window_class "$mainWindow")
[ "$class" = "$(entry_key example.tessaroll.Tessaroll3000 StartupWMClass)" ] ||
    fail "the game's window class is \"$class\", the desktop entry's StartupWMClass \"$(entry_key example.tessaroll.Tessaroll3000 StartupWMClass)\""
menu s b
expect_adopted_exit "the game"

editorEntry=$root/usr/share/applications/example.tessaroll.Tessaroll3000Editor.desktop
if [ -f "$editorEntry" ]; then
    begin_step "the editor's entry, as \"Öffnen mit\" starts it, opens the level in the editor"
    start_game "${desktop_env[@]}" gio launch "$editorEntry" "$single"
    wait_for "$WaitLimit" game_gone || fail "gio launch did not return"
    wait "$gamePid" || fail "gio launch $editorEntry $single failed (see $work/game.log)"
    adopt_launched "Tessaroll 3000 Editor – $(basename "$single")" "$root/usr/bin/tessaroll3000-editor" "$single"
    editorWindow=$adoptedWindow
    class=$(window_class "$editorWindow")
    [ "$class" = "$(entry_key example.tessaroll.Tessaroll3000Editor StartupWMClass)" ] ||
        fail "the editor's window class is \"$class\", its entry's StartupWMClass \"$(entry_key example.tessaroll.Tessaroll3000Editor StartupWMClass)\""
    await_active "$editorWindow" "of the editor"
    x xdotool key ctrl+q
    expect_adopted_exit "the editor"
fi

passed=1
log "all steps passed"
