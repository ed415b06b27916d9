#!/usr/bin/env bash
# Plays tessaroll3000.exe under Wine on a virtual X display with a window manager, driven from the
# keyboard as a player would, and holds what the screen shows against the Linux game on the same
# display:
#   - the window's client area is 765 x 579: the 560 rows of the playfield below Wine's 19-row menu
#     bar;
#   - a level loaded through "Level laden" and the open dialog shows the very pixels the Linux game
#     shows for it (background, bricks, ball, paddle, the status panel and its bevel); only the two
#     labels' text, which each system's font rasteriser draws, is left out of that comparison, but
#     in both games it is blue and bold (strokes two pixels wide);
#   - "Spiel starten" moves the ball and nothing else; the arrow keys move paddle 1;
#   - the help window opens beside the running game, which goes on meanwhile, and "Schliesen" hides it;
#   - against a human ("Mensch") in a two-paddle level, with Num Lock on, keypad 4 and 6 move paddle 2
#     and let go of it again; with no key held the three balls are lost, the end-of-game box comes and
#     Enter closes it;
#   - "Beenden" ends the program with exit status 0, in a running and in an ended game;
#   - --help with no standard output shows the help in a message box, opens no game window and
#     ends with status 0 once the box is closed.
#
#   windows_display_test.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
#
# The Linux game is LINUX_BUILD_DIR/src/app/tessaroll3000, the Windows one
# WINDOWS_BUILD_DIR/src/windows/tessaroll3000.exe with its levels beside it. Wine runs in a prefix
# made afresh in the work folder. The keys go out as raw XTest key events from tests/xtest_keys.c,
# built here with cc. Needs Xvfb, openbox, xdotool, xprop, xwininfo, ImageMagick, wine, cc, the XTest
# headers and fonts-liberation, whose Liberation Sans Bold Wine takes for bold Arial (scripts/install-deps
# test installs them). A failing step is named on stderr; the screenshots and the programs' output are
# then kept in the work folder it names.
set -uo pipefail

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir

readonly FieldWidth=765
readonly FieldHeight=560
readonly WineMenuBar=19        # Wine's menu bar at 96 DPI with its own fonts
readonly PanelWidth=97         # the status panel in the lower-left corner
readonly PaddleRow=549         # a row through paddle 1 at its start height (top 544)
readonly Paddle2Row=11         # a row through paddle 2 at its start height (top 6)
readonly LabelBoxes=("85x20+8+510" "85x20+8+534")  # the two labels' text, "0 Punkte" and "3 Leben"
readonly Cream=253,241,200
readonly Caption="Tessaroll 3000        www.tessaroll.example"
readonly EndBoxTitle=tessaroll3000  # the end-of-game box is titled with the program file's name
readonly SingleLevel=beispiel.tsl
readonly DuelLevel=duell.tsl

readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-240}
readonly WaitLimit=20

if [ $# -ne 2 ]; then
    echo "usage: tests/windows_display_test.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
    exit 2
fi
linuxGame=$(cd "$1" && pwd)/src/app/tessaroll3000
windowsGame=$(cd "$2" && pwd)/src/windows/tessaroll3000.exe
program=$windowsGame

step="setting up"
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[windows display %3ds] %s\n' "$SECONDS" "$*" >&2; }

fail() {
    printf 'Windows display test FAILED in step "%s": %s\n' "$step" "$*" >&2
    report_windows "The game's"
    exit 1
}

# The game and the display go as for every display test; the Wine server of the prefix goes first.
stop_all() {
    local status=$?
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        timeout 20 wineserver -k >/dev/null 2>&1
    fi
    (exit "$status")
    cleanup
}
trap stop_all EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

make_work_folder windows-display
require_tools Xvfb openbox xdotool xprop xwininfo import convert compare wine wineboot wineserver cc timeout
[ -x "$linuxGame" ] || fail "no Linux game at $linuxGame"
[ -f "$windowsGame" ] || fail "no Windows game at $windowsGame"
[ -f "$(dirname "$windowsGame")/levels/$SingleLevel" ] || fail "no levels beside $windowsGame"

keys=$work/xtest_keys
cc -std=c99 -D_POSIX_C_SOURCE=200809L -O1 -Wall -Wextra -Werror -o "$keys" "$ScriptDir/xtest_keys.c" -lXtst -lX11 \
    2>"$work/cc.log" ||
    fail "could not build the key helper (libxtst-dev missing? see $work/cc.log)"

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d WINEARCH=win64

# ---------------------------------------------------------------------------------------------------
# Helpers

# Crops the playfield out of a screenshot into OUT.
crop_field() {
    x convert "$1" -crop "${FieldWidth}x${FieldHeight}+$fieldX+$fieldY" +repage "$2" ||
        fail "could not crop the playfield out of $1"
}

# A screenshot named WHAT of the playfield alone; prints its file name.
field_shot() {
    local file
    file=$(shot "$1") || exit 1
    crop_field "$file" "${file%.png}-field.png"
    echo "${file%.png}-field.png"
}

# "r,g,b" of a playfield picture's pixel at X, Y.
pixel() {
    x convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# The number of pixels in which two pictures of the same size differ.
differing_pixels() {
    local count
    x compare -metric AE "$1" "$2" null: 2>"$work/compare.out"
    count=$(cat "$work/compare.out")
    [[ "$count" =~ ^[0-9]+$ ]] || fail "compare failed: $count"
    echo "$count"
}

# "width height left top" of the box round the pixels in which two pictures differ.
difference_box() {
    x compare "$1" "$2" -compose src -highlight-color white -lowlight-color black "$work/difference.png" 2>/dev/null
    x convert "$work/difference.png" -trim -format '%w %h %X %Y' info: | tr -d '+'
}

# Copies a picture with the rectangles WxH+X+Y painted black.
masked() {
    local in=$1 out=$2 draw=() w h px py
    shift 2
    for box in "$@"; do
        IFS='x+' read -r w h px py <<<"$box"
        draw+=(-draw "rectangle $px,$py $((px + w - 1)),$((py + h - 1))")
    done
    x convert "$in" -fill black "${draw[@]}" "$out" || fail "could not mask $in"
}

# The share in per cent of the horizontal runs of blue pixels in the box WxH+X+Y of a playfield
# picture that are a single pixel wide. The labels are bold: their strokes are two pixels wide or more
# (0 % in the bold face Wine takes for Arial); at regular weight nearly every stem is one pixel (about
# 80 %).
thin_strokes() {
    x convert "$1" -crop "$2" +repage -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p' |
        awk '
            function close_run() { if (run > 0) { runs++; if (run == 1) thin++ } run = 0 }
            $2 != row { close_run(); row = $2 }
            $5 > $3 + 20 { run++; next }
            { close_run() }
            END { close_run(); if (runs == 0) print "none"; else print int(100 * thin / runs + 0.5) }'
}

# Left edge of the paddle in playfield row ROW of a playfield picture: the longest run of its
# blue-grey pixels right of the status panel ("none" when there is none).
paddle_left() {
    x convert "$1" -crop "$((FieldWidth - PanelWidth))x1+$PanelWidth+$2" -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk -v offset="$PanelWidth" '
            { blue = ($4 > $2 + 10) }
            blue && !inRun { inRun = 1; start = $1 }
            !blue && inRun { inRun = 0; if ($1 - start > best) { best = $1 - start; bestStart = start } }
            END {
                if (inRun && NR - start > best) { best = NR - start; bestStart = start }
                if (best >= 30) print bestStart + offset; else print "none"
            }'
}

# Holds KEY (a key symbol: Left, KP_4, ...) for 0.25 s and checks that the paddle in ROW, named
# WHICH, moved in DIRECTION (-1 left, 1 right) by at least 10 pixels.
expect_paddle_moves() {
    local key=$1 row=$2 direction=$3 which=$4 before after from to
    before=$(field_shot "before $key") || exit 1
    from=$(paddle_left "$before" "$row")
    x "$keys" "+$key" @250 "-$key" || fail "the key helper could not send $key"
    # The paddle glides on for five frames after the key is released.
    sleep 0.2
    after=$(field_shot "after $key") || exit 1
    to=$(paddle_left "$after" "$row")
    if [ "$from" = none ] || [ "$to" = none ]; then
        fail "$which is not in its row $row ($before, $after)"
    fi
    [ $(((to - from) * direction)) -ge 10 ] || fail "holding $key moved $which from $from to $to ($before, $after)"
    log "$key moved $which from $from to $to"
}

# Checks that the paddle in ROW stands still once its key is up: no key is left held down.
expect_paddle_still() {
    local row=$1 which=$2 a b
    a=$(field_shot "$which still") || exit 1
    sleep 0.3
    b=$(field_shot "$which still") || exit 1
    [ "$(paddle_left "$a" "$row")" = "$(paddle_left "$b" "$row")" ] ||
        fail "$which moves on with no key held: a key is stuck down ($a, $b)"
}

# Starts the Windows game under Wine, with no level; its output goes to game.log.
start_windows_game() {
    (
        cd "$work" || exit 1
        exec wine "$windowsGame"
    ) >>"$work/game.log" 2>&1 &
    gamePid=$!
    log "Windows game started, process $gamePid"
}

# Waits for the main window, checks its client size and sets fieldX, fieldY below the menu bar.
find_main_window() {
    await_first_window
    mainWindow=$(await_window "$Caption") || exit 1
    wait_for "$WaitLimit" framed || fail "the window manager did not frame the main window"
    await_active "$mainWindow" "main"
    measure_window "$mainWindow"
    [ "${clientW}x${clientH}" = "${FieldWidth}x$((FieldHeight + WineMenuBar))" ] ||
        fail "the client window is ${clientW}x${clientH}, expected ${FieldWidth}x$((FieldHeight + WineMenuBar)) (560 rows and the menu bar)"
    fieldX=$clientX
    fieldY=$((clientY + WineMenuBar))
}

framed() { x xprop -id "$mainWindow" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }

menu() {
    game_alive
    active_is "$mainWindow" || fail "the main window does not have the focus before Alt+$1"
    choose_from_menu "$1" "$2"
}

# Loads LEVEL (a name in the folder the dialog starts in: the levels beside the program) through
# Spiel, Level laden and the open dialog.
load_level() {
    menu s l
    answer_file_dialog "Öffnen" "$1"
    [ -z "$(windows_named "Tessaroll 3000")" ] || fail "the game answered the level $1 with a message box"
    await_active "$mainWindow" "main"
    wait_for "$WaitLimit" field_is_cream || fail "the level $1 did not appear"
}

field_is_cream() { [ "$(pixel "$(field_shot loaded)" 2 2)" = "$Cream" ]; }

end_box_open() {
    game_alive
    [ -n "$(windows_named "$EndBoxTitle")" ]
}

# ---------------------------------------------------------------------------------------------------
begin_step "the display, the Wine prefix and the Linux game's picture"
start_display
# The prefix is made while the Linux game runs, away from the display: its "please wait" window would
# cover the Linux game.
env -u DISPLAY wineboot --init >"$work/wineboot.log" 2>&1 &
winebootPid=$!

start_game "$linuxGame" "$ScriptDir/../levels/$SingleLevel"
linuxWindow=$(await_window "$Caption") || exit 1
measure_window "$linuxWindow"
fieldX=$clientX
fieldY=$((clientY + clientH - FieldHeight))
wait_for "$WaitLimit" field_is_cream || fail "the Linux game showed no level"
# The window shows its first frames a moment later than the first cream pixel: two grabs agree.
previous=$(field_shot "linux") || exit 1
for _ in $(seq 20); do
    sleep 0.2
    reference=$(field_shot "linux") || exit 1
    [ "$(differing_pixels "$previous" "$reference")" = 0 ] && break
    previous=$reference
done
kill -TERM "$gamePid" 2>/dev/null
wait "$gamePid" 2>/dev/null
gamePid=
log "Linux picture of $SingleLevel taken"

wait "$winebootPid" || fail "wineboot could not make the prefix (see $work/wineboot.log)"
# The Win32 game draws the panel's bevel in the system's colours, the Linux game in its style's: the
# prefix's system colours are set to what the Linux game showed, so that the pictures can agree.
shadow=$(pixel "$reference" 50 504)
light=$(pixel "$reference" 96 530)
for entry in "ButtonShadow ${shadow//,/ }" "ButtonHilight ${light//,/ }"; do
    x wine reg add 'HKCU\Control Panel\Colors' /v "${entry%% *}" /d "${entry#* }" /f >>"$work/wineboot.log" 2>&1 ||
        fail "could not set the system colour ${entry%% *}"
done
# The colours are read when the Wine session starts: a new one starts with the game. (-k answers 1
# when it has stopped the server.)
timeout 20 wineserver -k >/dev/null 2>&1
log "Wine prefix ready; bevel colours $shadow and $light"

# ---------------------------------------------------------------------------------------------------
begin_step "1: the window and its client area"
start_windows_game
find_main_window
log "client window ${clientW}x${clientH} at ($clientX, $clientY)"

# ---------------------------------------------------------------------------------------------------
begin_step "2: $SingleLevel through Level laden, the same picture as the Linux game's"
load_level "$SingleLevel"
loaded=$(field_shot "windows loaded") || exit 1
masked "$reference" "$work/linux-masked.png" "${LabelBoxes[@]}"
masked "$loaded" "$work/windows-masked.png" "${LabelBoxes[@]}"
changed=$(differing_pixels "$work/linux-masked.png" "$work/windows-masked.png") || exit 1
[ "$changed" = 0 ] ||
    fail "the playfield differs from the Linux game's in $changed pixels outside the labels ($reference, $loaded; box $(difference_box "$work/linux-masked.png" "$work/windows-masked.png"))"
# The labels' text is there, in blue, on either side.
for box in "${LabelBoxes[@]}"; do
    blue=$(x convert "$loaded" -crop "$box" +repage -fuzz 30% -fill black +opaque 'rgb(0,0,255)' \
        -fill white -opaque 'rgb(0,0,255)' -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "${blue:-0}" -ge 20 ] || fail "no blue text in the label at $box ($loaded)"
    # Bold, in either game.
    for picture in "$reference" "$loaded"; do
        thin=$(thin_strokes "$picture" "$box")
        [ "$thin" != none ] && [ "$thin" -le 10 ] ||
            fail "the label at $box is not bold: $thin % of its strokes are one pixel wide ($picture)"
    done
done
log "the playfield is the Linux game's, pixel for pixel outside the labels; the labels differ in $(differing_pixels "$reference" "$loaded") pixels"

# ---------------------------------------------------------------------------------------------------
begin_step "3: Spiel starten moves the ball"
menu s s
first=$(field_shot "started") || exit 1
sleep 0.3
second=$(field_shot "started") || exit 1
changed=$(differing_pixels "$first" "$second") || exit 1
read -r boxW boxH boxX boxY < <(difference_box "$first" "$second")
log "after the start $changed pixels changed in ${boxW}x${boxH}+$boxX+$boxY"
[ "$changed" -gt 20 ] || fail "the ball did not move after Spiel starten ($first, $second)"
# Only the ball: it flies up from the paddle, 2 pixels a frame, far below the bricks.
if [ "$boxW" -gt 100 ] || [ "$boxH" -gt 100 ] || [ "$boxY" -lt 300 ]; then
    fail "more than the ball changed after the start: ${boxW}x${boxH}+$boxX+$boxY ($first, $second)"
fi

# ---------------------------------------------------------------------------------------------------
begin_step "4: the arrow keys move paddle 1"
expect_paddle_moves Left "$PaddleRow" -1 "paddle 1"
expect_paddle_moves Right "$PaddleRow" 1 "paddle 1"
expect_paddle_still "$PaddleRow" "paddle 1"

# ---------------------------------------------------------------------------------------------------
begin_step "5: the help window beside the running game"
menu b h
helpWindow=$(await_window "Hilfe und ReadMe") || exit 1
await_active "$helpWindow" "\"Hilfe und ReadMe\""
# The help window covers part of the playfield: that part is left out, and the rest must change.
info=$(x xwininfo -frame -id "$helpWindow") || fail "xwininfo could not read the help window"
read -r helpX helpY helpW helpH < <(awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    / Width:/ { w = $NF } / Height:/ { h = $NF } END { print x, y, w, h }' <<<"$info")
# The frame: openbox puts the client into a frame window of its own.
read -r fl fr ft fb < <(x xprop -id "$helpWindow" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p')
helpBox="$((helpW + fl + fr))x$((helpH + ft + fb))+$((helpX - fl - fieldX))+$((helpY - ft - fieldY))"
log "the help window covers $helpBox of the playfield"
moved=
before=$(field_shot "help open") || exit 1
masked "$before" "$work/help-a.png" "$helpBox"
for _ in $(seq 15); do
    sleep 0.2
    after=$(field_shot "help open") || exit 1
    masked "$after" "$work/help-b.png" "$helpBox"
    if [ "$(differing_pixels "$work/help-a.png" "$work/help-b.png")" -gt 20 ]; then
        moved=1
        break
    fi
done
[ -n "$moved" ] || fail "the game stood still while the help window was shown ($before, $after)"
active_is "$helpWindow" || fail "the help window lost the focus while the game ran"
# Tab moves from the text to the button "Schliesen", and space presses it.
x "$keys" Tab @100 space || fail "the key helper could not send Tab and space"
wait_for "$WaitLimit" is_unmapped "$helpWindow" ||
    fail "Tab and space on \"Schliesen\" did not hide the help window ($(shot "help still open"))"
await_active "$mainWindow" "main"

# ---------------------------------------------------------------------------------------------------
begin_step "6: Beenden while the game runs"
menu s b
expect_clean_exit "tessaroll3000.exe"

# ---------------------------------------------------------------------------------------------------
begin_step "7: a two-paddle level against a human"
start_windows_game
find_main_window
active_is "$mainWindow" || fail "the main window does not have the focus before Alt+s"
x xdotool key alt+s
wait_for "$WaitLimit" menu_open || fail "Alt+s opened no menu"
x xdotool key m
sleep 0.3  # the submenu opens
x xdotool key m
wait_for "$WaitLimit" menu_closed || fail "the menus stayed open after Multiplayer, Mensch"
load_level "$DuelLevel"
menu s s
[ "$(x "$keys" numlock)" = on ] || x "$keys" Num_Lock
[ "$(x "$keys" numlock)" = on ] || fail "Num Lock did not go on"
expect_paddle_moves KP_4 "$Paddle2Row" -1 "paddle 2"
expect_paddle_moves KP_6 "$Paddle2Row" 1 "paddle 2"
expect_paddle_still "$Paddle2Row" "paddle 2"
expect_paddle_moves Left "$PaddleRow" -1 "paddle 1"

# ---------------------------------------------------------------------------------------------------
begin_step "8: no key held, the balls are lost: the end-of-game box"
wait_for 60 end_box_open || fail "the two-paddle game did not end within 60 s"
endBox=$(await_window "$EndBoxTitle") || exit 1
await_active "$endBox" "the end-of-game box"
shot "Verloren" >/dev/null || exit 1
x "$keys" Return || fail "the key helper could not send Return"
wait_for "$WaitLimit" is_unmapped "$endBox" || fail "Enter did not close the end-of-game box"
await_active "$mainWindow" "main"

# ---------------------------------------------------------------------------------------------------
begin_step "9: Beenden after the game ended"
menu s b
expect_clean_exit "tessaroll3000.exe"

# ---------------------------------------------------------------------------------------------------
begin_step "10: --help with no standard output: a message box and no game window"
# Started by another Windows program (as from the desktop), the game has no standard output. start
# /wait hands on the game's exit status; the game is a process of its own, so its windows are found
# by name.
(
    cd "$work" || exit 1
    exec wine start /wait /unix "$windowsGame" --help
) >>"$work/game.log" 2>&1 </dev/null &
gamePid=$!
visible_named() {
    local id
    for id in $(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [ "$(x xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
    done
}
help_box_open() {
    game_alive
    [ -n "$(visible_named "$EndBoxTitle")" ]
}
wait_for "$WaitLimit" help_box_open || fail "no message box \"$EndBoxTitle\" appeared for --help"
helpBox=$(visible_named "$EndBoxTitle" | head -1)
await_active "$helpBox" "the --help box"
measure_window "$helpBox"
shot "--help box" >/dev/null || exit 1
# The help's fifteen lines, not a line or two.
[ "$clientH" -ge 200 ] || fail "the --help box is only $clientH pixels high: not the help text"
[ -z "$(visible_named "$Caption")" ] || fail "--help opened the game's window"
x "$keys" Return || fail "the key helper could not send Return"
expect_clean_exit "tessaroll3000.exe --help"
log "--help: a box of ${clientW}x${clientH}, closed with Enter, exit status 0"
[ -z "$(visible_named "$Caption")" ] || fail "the game's window came after the --help box"

passed=1
log "all steps passed"
