#!/usr/bin/env bash
# Soak run of the real game window: the game on a private Xvfb display with a window manager, a level
# loaded through the "Öffnen" dialog and played for a long time (default 10 minutes) while keys arrive
# now and then (arrows, Pause and Fortsetzen), driven only from the keyboard as in the display test.
# It samples the game's resident memory after a warm-up and at the end, checks that the game still
# runs and plays, quits through the menu and checks the exit status and that the sanitizers (in a
# sanitizer build) reported nothing. Goal: the resident set grows by at most 1 MB.
#
# How the game is kept going: it plays bench/soak-endlos.tsl, a level that can be neither lost nor
# won. An indestructible brick across the whole width just below paddle 1 turns every ball the paddle
# misses (the ball is lost only beyond the bottom edge of the window); a row of destructible bricks
# (points, wider and narrower paddles, smaller and larger ball, an extra life) goes in the first
# minutes; one destructible brick lies left of the playfield, where the ball never gets
# (`tessaroll-sim check` says so), so the level is never cleared.
#
# Usage: bench/soak_window.sh [--seconds N] [--warmup N] PROGRAM
#   PROGRAM      the built game, e.g. build/release/src/app/tessaroll3000
#   --seconds N  how long the game is in play, warm-up included (default 600)
#   --warmup N   play before the first memory sample (default 60)
# Exit status 0 when every check passed and (in a build without the address sanitizer) the memory
# goal was met. The game's sounds go to SDL's silent "dummy" device. Needs Xvfb, openbox, xdotool,
# xprop, xwininfo and ImageMagick (scripts/install-deps test installs them).
set -uo pipefail

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir
readonly Root=$ScriptDir/..
readonly LevelFile=$ScriptDir/soak-endlos.tsl
readonly ProductName="Tessaroll 3000"
readonly Caption="Tessaroll 3000        www.tessaroll.example"
readonly GoalKb=1024

seconds=600
warmup=60
program=
readonly Usage="usage: soak_window.sh [--seconds N] [--warmup N] PROGRAM"
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) [ $# -ge 2 ] || { echo "$Usage" >&2; exit 2; }; seconds=$2; shift 2 ;;
        --warmup) [ $# -ge 2 ] || { echo "$Usage" >&2; exit 2; }; warmup=$2; shift 2 ;;
        -*) echo "$Usage" >&2; exit 2 ;;
        *) [ -z "$program" ] || { echo "$Usage" >&2; exit 2; }; program=$1; shift ;;
    esac
done
[ -n "$program" ] || { echo "$Usage" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ && "$warmup" =~ ^[0-9]+$ && "$warmup" -lt "$seconds" ]] ||
    { echo "soak_window.sh: --seconds and --warmup take whole seconds, the warm-up shorter" >&2; exit 2; }

# The whole run may take this long (seconds); every single wait is bounded as well.
readonly OverallLimit=$((seconds + 300))
# How long a window or a menu may take to appear (the sanitized build is slow).
readonly WaitLimit=30

step="setting up"
# shellcheck source=tests/display_support.sh
source "$Root/tests/display_support.sh"

log() { printf '[soak %4ds] %s\n' "$SECONDS" "$*" >&2; }
fail() {
    printf 'soak FAILED while %s: %s\n' "$step" "$*" >&2
    exit 1
}
trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

# The sanitizer settings the display test runs the game with (the sanitize test preset, and the leak
# suppressions for system libraries); a build without sanitizers ignores them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$Root/tests/lsan.supp:print_suppressions=0}

# ---------------------------------------------------------------------------------------------------
# Helpers

# Opens a menu of the menu bar with Alt+BARKEY and chooses the item with access letter ITEMKEY.
menu() {
    game_alive
    active_is "$mainWindow" || fail "the main window does not have the focus before Alt+$1"
    choose_from_menu "$1" "$2"
}

framed() { [ -n "$(frame_extents)" ]; }

# The frame's widths left, right, top and bottom, once the window manager has framed the window.
frame_extents() {
    x xprop -id "$mainWindow" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}

# A message box of the game on screen (the end of a game, an error): titled with the program's name
# as the game shows it, or with the product name.
expect_no_message_box() {
    local name rest title
    name=$(basename "$program")
    name=${name%%.*}
    rest=${name:1}
    title=${name:0:1}${rest,,}
    [ -z "$(windows_named "$title")$(windows_named "$ProductName")" ] ||
        fail "the game shows a message box: the game ended or something went wrong"
}

# The game's resident set in kB.
rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$gamePid/status" 2>/dev/null || fail "cannot read /proc/$gamePid/status"
}

# Whether anything moves in the main window within a few seconds: two pictures of it differ.
expect_motion() {
    local changed
    for _ in $(seq 10); do
        x import -window "$mainWindow" "$work/a.png" || fail "import could not take a picture"
        sleep 0.3
        x import -window "$mainWindow" "$work/b.png" || fail "import could not take a picture"
        x compare -metric AE "$work/a.png" "$work/b.png" null: 2>"$work/compare.out"
        changed=$(cat "$work/compare.out")
        [[ "$changed" =~ ^[0-9]+$ ]] || fail "compare failed: $changed"
        [ "$changed" -gt 0 ] && return
    done
    fail "$1: nothing moves in the main window"
}

sanitizer_report() {
    grep -E -q 'runtime error:|ERROR: (Address|Leak)Sanitizer|SUMMARY: [A-Za-z]+Sanitizer' "$work/game.log"
}

# Plays until SECONDS reaches END: every few seconds a key (paddle 1 left or right for a moment, up,
# down), about once a minute a pause of a few seconds through the menu; checks in between that the
# game runs, shows no message box and that the sanitizers have not spoken.
play_until() {
    local end=$1 action
    while [ "$SECONDS" -lt "$end" ]; do
        sleep $((3 + RANDOM % 5))
        [ "$SECONDS" -ge "$end" ] && break
        game_alive
        expect_no_message_box
        sanitizer_report && fail "the sanitizers reported errors (see the game's output)"
        actions=$((actions + 1))
        action=$((actions % 12))
        case $action in
            0)
                menu s p
                pauses=$((pauses + 1))
                sleep $((2 + RANDOM % 4))
                menu s f
                ;;
            1 | 5 | 9) hold_key Left "0.$((1 + RANDOM % 6))" ;;
            2 | 6 | 10) hold_key Right "0.$((1 + RANDOM % 6))" ;;
            3 | 7) x xdotool key Up ;;
            *) x xdotool key Down ;;
        esac
    done
}

# ---------------------------------------------------------------------------------------------------

make_work_folder soak
require_tools Xvfb openbox xdotool xprop xwininfo import compare timeout awk
[ -x "$program" ] || fail "no program at $program"
[ -f "$LevelFile" ] || fail "no level file at $LevelFile"
sanitized=0
ldd "$program" 2>/dev/null | grep -q libasan && sanitized=1
RANDOM=3000 # the same keys at the same moments in every run
actions=0
pauses=0

start_display
start_game "$program"

step="finding the game window"
await_first_window
mainWindow=$(await_window "$Caption") || exit 1
await_active "$mainWindow" "main"
wait_for "$WaitLimit" framed || fail "the window manager did not frame the main window"
# The outer size decides where the ball turns at the right edge and where it would be lost; with it,
# `tessaroll-sim run --outer W,H` plays the level as this window does.
read -r clientW clientH < <(x xwininfo -id "$mainWindow" | sed -n 's/^ *Width: *//p; s/^ *Height: *//p' | paste -s -d ' ')
read -r frameLeft frameRight frameTop frameBottom < <(frame_extents)
log "main window $mainWindow, outer size $((clientW + frameLeft + frameRight))x$((clientH + frameTop + frameBottom))"

step="loading $LevelFile through the open dialog"
menu s l
answer_file_dialog "Öffnen" "$(cd "$(dirname "$LevelFile")" && pwd)/$(basename "$LevelFile")"
await_active "$mainWindow" "main"
sleep 1
expect_no_message_box

step="starting the game"
menu s s
playStart=$SECONDS
expect_motion "after Spiel starten"
log "playing for $seconds s, the first $warmup s as warm-up"

step="warming up"
play_until $((playStart + warmup))
game_alive
rssStart=$(rss_kb)
[[ "$rssStart" =~ ^[0-9]+$ ]] || fail "no resident set size for process $gamePid"
log "resident set after the warm-up: $rssStart kB"

step="playing"
nextReport=$((SECONDS + 60))
while [ "$SECONDS" -lt $((playStart + seconds)) ]; do
    play_until $((nextReport < playStart + seconds ? nextReport : playStart + seconds))
    log "resident set $(rss_kb) kB after $((SECONDS - playStart)) s of play, $actions keys and menus, $pauses pauses"
    nextReport=$((nextReport + 60))
done

step="checking the game at the end"
game_alive
expect_no_message_box
expect_motion "at the end"
rssEnd=$(rss_kb)
[[ "$rssEnd" =~ ^[0-9]+$ ]] || fail "no resident set size for process $gamePid"
played=$((SECONDS - playStart))
[ "$played" -ge "$seconds" ] || fail "the game was in play for $played s only"

step="quitting with Spiel, Beenden"
menu s b
expect_clean_exit
sanitizer_report && fail "the sanitizers reported errors (see the game's output)"

growth=$((rssEnd - rssStart))
met=met
[ "$growth" -le "$GoalKb" ] || met="NOT met"
printf '\nsoak of the game window: %s\n' "$program"
printf '  played %d s (%d s warm-up), %d keys and menus, %d pauses; still in play at the end\n' \
    "$played" "$warmup" "$actions" "$pauses"
printf '  resident set after the warm-up  %9.2f MB  (%d kB)\n' "$(awk -v k="$rssStart" 'BEGIN { print k / 1024 }')" "$rssStart"
printf '  resident set at the end         %9.2f MB  (%d kB)\n' "$(awk -v k="$rssEnd" 'BEGIN { print k / 1024 }')" "$rssEnd"
printf '  growth                          %+9.2f MB  (%+d kB)   goal <= 1 MB: %s\n' \
    "$(awk -v k="$growth" 'BEGIN { print k / 1024 }')" "$growth" "$met"
if [ "$sanitized" = 1 ]; then
    printf '  (address sanitizer build: freed memory waits in quarantine, so the resident set grows on\n'
    printf '   its own; this run is about findings, and the sanitizers reported none)\n'
fi
printf '  exit status 0 after Spiel, Beenden\n'
passed=1
[ "$sanitized" = 1 ] || [ "$met" = met ]
