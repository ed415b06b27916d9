#!/usr/bin/env bash
# Plays the real game on a virtual X display with a window manager, driven only from the keyboard as
# a player would, and checks after each step what the screen shows. The last steps start the game
# again with a level on its command line, as a desktop does for a level file.
#
#   display_test.sh PROGRAM LEVELS                          the test; exit 0 when every step passed
#   display_test.sh --screenshot OUT.png PROGRAM [LEVEL]    a picture of a game in progress, cropped
#                                                           to the game window and its frame
#
# PROGRAM is the built tessaroll3000, LEVELS the folder of the shipped levels, LEVEL one level file
# (default: the shipped beispiel.tsl). Needs Xvfb, openbox, xdotool, xprop, xwininfo and ImageMagick
# (scripts/install-deps test installs them). A failing step is named on stderr; the screenshots and
# the game's output are then kept in the work folder it names.
set -uo pipefail

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir
readonly AssetsDir=$ScriptDir/../assets

# Playfield layout of the game, in playfield pixels.
readonly FieldWidth=765
readonly FieldHeight=560
readonly PanelWidth=97          # the status panel in the lower-left corner
readonly PaddleRow=549          # a row through the middle of paddle 1 at its start height (top 544)
readonly Paddle2Row=11          # a row through the middle of paddle 2 at its start height (top 6)
readonly LivesLabel=88x18+8+536 # the lives label "3 Leben"
readonly White=255,255,255
readonly Cream=253,241,200
readonly ProductName="Tessaroll 3000"
readonly Caption="Tessaroll 3000        www.tessaroll.example"

# The whole run may take this long (seconds); every single wait is bounded as well.
readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-300}
# How long a window, a menu or an effect may take to appear (the sanitized build is slow).
readonly WaitLimit=20

mode="test"
screenshotOut=
if [ "${1:-}" = --screenshot ]; then
    mode=screenshot
    screenshotOut=${2:?--screenshot needs an output file}
    shift 2
fi
program=${1:?usage: display_test.sh [--screenshot OUT.png] PROGRAM LEVELS|LEVEL}
if [ "$mode" = test ]; then
    levels=${2:?usage: display_test.sh PROGRAM LEVELS}
    levelFile=$levels/beispiel.tsl
else
    levelFile=${2:-$ScriptDir/../levels/beispiel.tsl}
fi

step="setting up"
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[display %3ds] %s\n' "$SECONDS" "$*" >&2; }

fail() {
    printf 'display test FAILED in step "%s": %s\n' "$step" "$*" >&2
    # What the game shows: an end-of-game box ("tessaroll3000") here means the three balls were
    # lost before the steps were done.
    report_windows "The game's"
    exit 1
}

trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

# ---------------------------------------------------------------------------------------------------
# Helpers

# Opens a menu of the menu bar with Alt+BARKEY and chooses the item with access letter ITEMKEY, as a
# player would; FOCUS is the window that must have the focus.
menu() {
    local barKey=$1 itemKey=$2 focus=$3
    game_alive
    if ! active_is "$focus"; then
        expect_no_end_box
        fail "the main window does not have the focus before Alt+$barKey"
    fi
    choose_from_menu "$barKey" "$itemKey"
}

# The main window's client area on screen, and the playfield's origin below the menu bar.
measure_main_window() {
    measure_window "$mainWindow"
    menuBar=$((clientH - FieldHeight))
    fieldX=$clientX
    fieldY=$((clientY + menuBar))
}

# The frame's widths left, right, top and bottom, once the window manager has framed the window.
frame_extents() {
    x xprop -id "$mainWindow" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}

framed() { [ -n "$(frame_extents)" ]; }

# "r,g,b" of the screenshot's pixel at playfield position X, Y (Y may be negative: the menu bar).
field_pixel() {
    x convert "$1" -crop "1x1+$((fieldX + $2))+$((fieldY + $3))" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

expect_field_pixel() {
    local file=$1 px=$2 py=$3 want=$4 what=$5 got
    got=$(field_pixel "$file" "$px" "$py")
    [ "$got" = "$want" ] || fail "$what: playfield pixel ($px, $py) is ($got), expected ($want) in $file"
}

# Crops a playfield rectangle WxH+X+Y out of a screenshot into OUT.
field_crop() {
    local file=$1 w h px py
    IFS='x+' read -r w h px py <<<"$2"
    x convert "$file" -crop "${w}x${h}+$((fieldX + px))+$((fieldY + py))" +repage "$3" ||
        fail "could not crop $2 out of $file"
}

# The number of pixels that differ between two screenshots inside the playfield rectangle REGION.
pixels_changed() {
    local a=$1 b=$2 region=${3:-${FieldWidth}x${FieldHeight}+0+0}
    field_crop "$a" "$region" "$work/cmp-a.png"
    field_crop "$b" "$region" "$work/cmp-b.png"
    differing_pixels "$work/cmp-a.png" "$work/cmp-b.png"
}

# The number of pixels in which two pictures of the same size differ.
differing_pixels() {
    local count
    x compare -metric AE "$1" "$2" null: 2>"$work/compare.out"
    count=$(cat "$work/compare.out")
    [[ "$count" =~ ^[0-9]+$ ]] || fail "compare failed: $count"
    echo "$count"
}

# Waits until the playfield changes between two screenshots (something moves) and prints the later one.
await_motion() {
    local what=$1 before after changed
    local end=$((SECONDS + WaitLimit))
    before=$(shot "$what") || exit 1
    while :; do
        sleep 0.2
        after=$(shot "$what") || exit 1
        changed=$(pixels_changed "$before" "$after") || exit 1
        [ "$changed" -gt 20 ] && break
        if [ "$SECONDS" -ge "$end" ]; then
            expect_no_end_box
            fail "$what: nothing on the playfield moved within ${WaitLimit} s"
        fi
        before=$after
    done
    echo "$after"
}

# Checks that the playfield stands still: two screenshots half a second apart are identical. A
# change still under way (a repaint after a menu closed) is waited out first, for a few seconds.
expect_still() {
    local what=$1 before after changed
    local end=$((SECONDS + 5))
    before=$(shot "$what") || exit 1
    while :; do
        sleep 0.5
        after=$(shot "$what") || exit 1
        changed=$(pixels_changed "$before" "$after") || exit 1
        [ "$changed" -eq 0 ] && break
        [ "$SECONDS" -ge "$end" ] &&
            fail "$what: the playfield still changes ($changed pixels in 0.5 s between $before and $after)"
        before=$after
    done
    sleep 0.5
    after=$(shot "$what") || exit 1
    changed=$(pixels_changed "$before" "$after") || exit 1
    [ "$changed" -eq 0 ] || fail "$what: the playfield moved ($changed pixels between $before and $after)"
}

# Left edge and width of paddle 1 in its start row (or of the paddle in playfield row ROW), from the
# screenshot: the longest run of its blue-grey pixels right of the status panel ("none" when there is
# none).
paddle_span() {
    local row=${2:-$PaddleRow}
    x convert "$1" -crop "$((FieldWidth - PanelWidth))x1+$((fieldX + PanelWidth))+$((fieldY + row))" \
        -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk -v offset="$PanelWidth" '
            { blue = ($4 > $2 + 10) }
            blue && !inRun { inRun = 1; start = $1 }
            !blue && inRun { inRun = 0; if ($1 - start > best) { best = $1 - start; bestStart = start } }
            END {
                if (inRun && NR - start > best) { best = NR - start; bestStart = start }
                if (best >= 30) print bestStart + offset, best; else print "none"
            }'
}

paddle_left() {
    local span
    span=$(paddle_span "$@")
    echo "${span%% *}"
}

# Holds KEY a moment and checks that paddle 1 moved in DIRECTION (-1 left, 1 right). A ball lost
# meanwhile puts the paddle back to its start: then the check is made once more.
expect_paddle_moves() {
    local key=$1 direction=$2 what=$3 from to before after attempt
    for attempt in 1 2; do
        before=$(shot "$what") || exit 1
        from=$(paddle_left "$before")
        hold_key "$key" 0.25
        # The paddle glides on for five frames after the key is released.
        sleep 0.15
        after=$(shot "$what") || exit 1
        to=$(paddle_left "$after")
        if [ "$from" = none ] || [ "$to" = none ]; then
            expect_no_end_box
            fail "$what: paddle 1 is not in its row $PaddleRow ($before, $after)"
        fi
        if [ $(((to - from) * direction)) -ge 10 ]; then
            log "$what: $key moved paddle 1 from $from to $to"
            return
        fi
        expect_no_end_box
        if [ "$attempt" = 2 ] || [ "$(pixels_changed "$before" "$after" "$LivesLabel")" -eq 0 ]; then
            break
        fi
        log "$what: a ball was lost meanwhile; once more"
    done
    fail "$what: holding $key moved paddle 1 from $from to $to ($before, $after)"
}

# Steers paddle 1 back near its start, where it catches the ball's first return: the fewer balls are
# lost while the steps run, the more time a slow run has before the game ends.
paddle_home() {
    local left file
    for _ in 1 2 3; do
        file=$(shot "paddle home") || exit 1
        left=$(paddle_left "$file")
        [ "$left" = none ] && return
        if [ "$left" -lt 300 ]; then
            hold_key Right "$(awk -v d=$((332 - left)) 'BEGIN { printf "%.2f", d / 450 }')"
        elif [ "$left" -gt 360 ]; then
            hold_key Left "$(awk -v d=$((left - 332)) 'BEGIN { printf "%.2f", d / 450 }')"
        else
            return
        fi
        sleep 0.15
    done
}

# Fails when the game has ended (its end-of-game box, titled with the program's name, is open): the
# three balls were lost before the steps were done, which only a very slow run allows.
expect_no_end_box() {
    [ -z "$(windows_named "$(basename "$program")")" ] ||
        fail "the game ended (all balls lost) while the steps ran: the run was too slow for a game of about 30 s"
}

# The bricks of a level file, one "left top right bottom typ" line per visible brick.
level_bricks() {
    tr -d '\r' <"$1" | awk -F= '
        /^\[/ { if (visible == 1) print left, top, right, bottom, typ; visible = 0; next }
        { key = tolower($1) }
        key == "visible" { visible = $2 } key == "left" { left = $2 } key == "top" { top = $2 }
        key == "right" { right = $2 } key == "bottom" { bottom = $2 } key == "typ" { typ = $2 }
        END { if (visible == 1) print left, top, right, bottom, typ }'
}

# Checks that the bricks of the first, middle and last brick of the level are drawn pixel for pixel
# as their pictures, and that the playfield around them is cream.
expect_level_drawn() {
    local file=$1 level=$2 bricks count line left top typ changed
    bricks=$(level_bricks "$level" | awk '$3 - $1 == 50 && $4 - $2 == 20')
    count=$(grep -c . <<<"$bricks")
    [ "$count" -gt 0 ] || fail "the level $level has no bricks to look for"
    for line in 1 $(((count + 1) / 2)) "$count"; do
        read -r left top _ _ typ < <(sed -n "${line}p" <<<"$bricks")
        x convert "$AssetsDir/STEIN$typ.bmp" -crop 50x20+0+0 +repage "$work/brick.png" ||
            fail "no picture for brick type $typ"
        field_crop "$file" "50x20+$left+$top" "$work/brick-shown.png"
        changed=$(differing_pixels "$work/brick.png" "$work/brick-shown.png") || exit 1
        [ "$changed" = 0 ] ||
            fail "the brick at ($left, $top) of type $typ is not drawn as its picture ($changed pixels differ, $file)"
    done
    expect_field_pixel "$file" 2 2 "$Cream" "empty playfield after loading"
    expect_field_pixel "$file" 700 420 "$Cream" "empty playfield after loading"
    expect_field_pixel "$file" 200 300 "$Cream" "empty playfield after loading"
}

# Toggles an opponent in Spiel > Multiplayer, with access letter KEY (c Computer, m Mensch).
toggle_opponent() {
    game_alive
    active_is "$mainWindow" || fail "the main window does not have the focus before Alt+s"
    x xdotool key alt+s
    wait_for "$WaitLimit" menu_open || fail "Alt+s opened no menu"
    x xdotool key m
    sleep 0.3  # the submenu opens
    x xdotool key "$1"
    wait_for "$WaitLimit" menu_closed || fail "the menus stayed open after Multiplayer, \"$1\""
}

# Checks that the game menu has no item that answers access letter KEY: Alt+s, KEY leaves the menu
# open (a disabled item is not chosen), and Escape closes it.
expect_no_item() {
    local key=$1 what=$2
    game_alive
    active_is "$mainWindow" || fail "the main window does not have the focus before Alt+s"
    x xdotool key alt+s
    wait_for "$WaitLimit" menu_open || fail "Alt+s opened no menu"
    x xdotool key "$key"
    sleep 1
    menu_open || fail "$what: Alt+s, $key chose an item"
    x xdotool key Escape
    wait_for "$WaitLimit" menu_closed || fail "Escape did not close the game menu"
}

# The game that just ended reported no sanitizer findings.
expect_sanitizers_quiet() {
    if grep -E -q 'runtime error:|ERROR: (Address|Leak)Sanitizer' "$work/game.log"; then
        fail "the sanitizers reported errors"
    fi
}

# Whether the end-of-game box (titled with the program's name) is open.
end_box_open() {
    game_alive
    [ -n "$(windows_named "$(basename "$program")")" ]
}

# Loads LEVEL through the game's open dialog: Alt+S, L, the full path into the file name field,
# Enter.
load_level() {
    local level=$1
    menu s l "$mainWindow"
    answer_file_dialog "Öffnen" "$level"
    [ -z "$(windows_named "$ProductName")" ] ||
        fail "the game answered the level $level with a message box"
    await_active "$mainWindow" "main"
}

playfield_is() {
    [ "$(field_pixel "$(shot "$2")" 2 2)" = "$1" ]
}

# The ball's box "left top width" where it flies between the bricks and the paddle, from the
# screenshot ("none" when it is not there): the box of the pixels near the colour of its core. Left
# of the status panel's edge only down to the panel, which hides what passes behind it.
ball_box() {
    local box left top width
    box=$(x convert "$1" -crop "$((FieldWidth - PanelWidth))x290+$((fieldX + PanelWidth))+$((fieldY + 250))" +repage \
        -fuzz 25% -fill white +opaque 'rgb(198,103,16)' -trim -format '%X %Y %w' info: 2>/dev/null)
    read -r left top width <<<"$box"
    if [ -n "$width" ] && [ "$width" -ge 4 ] && [ "$width" -le 30 ]; then
        echo "$((PanelWidth + ${left#+})) $((250 + ${top#+})) $width"
    else
        echo none
    fi
}

# Where the ball's centre will cross the paddle's top edge (544), flying at 45 degrees from LEFT,
# TOP with horizontal direction DX (-1, 1) and mirrored at the side walls of the window (OUTER wide).
landing_centre() {
    awk -v x="$1" -v y="$2" -v w="$3" -v dx="$4" -v outer="$5" 'BEGIN {
        r = outer - w; t = x + dx * (544 - (y + w));
        t = t % (2 * r); if (t < 0) t += 2 * r; if (t > r) t = 2 * r - t;
        print int(t + w / 2) }'
}

# Plays as a player would, steering paddle 1 to where the falling ball will land, until at least
# five bricks' worth of the brick rows have changed since START and the ball is on its way between
# the bricks and the paddle. The game must not end meanwhile.
play_along() {
    local start=$1 now ball span paddle width=100 seen gone=0 round=0 outer target offset hold
    local bx by bw px="" py=""
    local end=$((SECONDS + 180))
    read -r frameLeft frameRight _ _ < <(frame_extents)
    outer=$((clientW + frameLeft + frameRight))
    while :; do
        round=$((round + 1))
        [ "$SECONDS" -ge "$end" ] && fail "not enough bricks were hit within three minutes"
        now=$(shot playing) || exit 1
        ball=$(ball_box "$now")
        span=$(paddle_span "$now")
        if [ $((round % 6)) = 0 ]; then
            game_alive
            expect_no_end_box
            gone=$(pixels_changed "$start" "$now" "${FieldWidth}x245+0+0") || exit 1
            [ "$gone" -gt 5000 ] && [ "$ball" != none ] && break
        fi
        rm -f "$now"
        if [ "$ball" = none ]; then
            px=""
            continue
        fi
        read -r bx by bw <<<"$ball"
        # A paddle partly behind the status panel shows only its right part; one not seen at all is
        # wholly behind it, at the left wall.
        if [ "$span" = none ]; then
            paddle=0
        else
            read -r paddle seen <<<"$span"
            if [ "$paddle" -gt "$PanelWidth" ]; then
                width=$seen
            else
                paddle=$((paddle + seen - width))
            fi
        fi
        # Only a falling ball seen twice tells where it lands.
        if [ -n "$px" ] && [ "$by" -gt "$py" ] && [ "$bx" != "$px" ]; then
            target=$(landing_centre "$bx" "$by" "$bw" $((bx > px ? 1 : -1)) "$outer")
            offset=$((target - paddle - width / 2))
            # The paddle covers about 330 pixels a second while its key is held.
            hold=$(awk -v d="${offset#-}" 'BEGIN { h = d / 330; if (h > 1.5) h = 1.5; printf "%.2f", h }')
            if [ "$offset" -lt -15 ]; then
                hold_key Left "$hold"
            elif [ "$offset" -gt 15 ]; then
                hold_key Right "$hold"
            fi
        fi
        px=$bx
        py=$by
    done
    log "bricks changed: $gone pixels; ball at $ball, paddle at $span"
}

# ---------------------------------------------------------------------------------------------------

make_work_folder display
require_tools Xvfb openbox xdotool xprop xwininfo import convert compare timeout
[ -x "$program" ] || fail "no program at $program"
[ -f "$levelFile" ] || fail "no level file at $levelFile"
levelFile=$(cd "$(dirname "$levelFile")" && pwd)/$(basename "$levelFile")
# The two-paddle level of the test, beside the single-player one.
duelFile=$(dirname "$levelFile")/m1-doppelpass.tsl
[ "$mode" = screenshot ] || [ -f "$duelFile" ] || fail "no level file at $duelFile"

start_display
start_game "$program"

begin_step "finding the game window"
await_first_window
mainWindow=$(await_window "$Caption") || exit 1
wait_for "$WaitLimit" framed || fail "the window manager did not frame the main window"
await_active "$mainWindow" "main"
log "main window $mainWindow"

if [ "$mode" = screenshot ]; then
    begin_step "screenshot: loading $levelFile"
    measure_main_window
    load_level "$levelFile"
    wait_for "$WaitLimit" playfield_is "$Cream" loaded || fail "the level did not appear"
    start=$(shot start) || exit 1
    begin_step "screenshot: playing until a few bricks are gone"
    menu s s "$mainWindow"
    play_along "$start"
    menu s p "$mainWindow"
    expect_still "paused for the picture"
    picture=$(shot picture) || exit 1
    read -r frameLeft frameRight frameTop frameBottom < <(frame_extents)
    x convert "$picture" -crop "$((clientW + frameLeft + frameRight))x$((clientH + frameTop + frameBottom))+$((clientX - frameLeft))+$((clientY - frameTop))" \
        +repage -strip "$screenshotOut" || fail "could not write $screenshotOut"
    begin_step "screenshot: quitting"
    menu s b "$mainWindow"
    wait_for "$WaitLimit" game_gone || fail "the game did not quit"
    gamePid=
    passed=1
    log "wrote $screenshotOut"
    exit 0
fi

# ---------------------------------------------------------------------------------------------------
begin_step "1: the main window"
measure_main_window
[ "$(x xdotool getwindowname "$mainWindow")" = "$Caption" ] || fail "caption is not \"$Caption\""
[ "$clientW" = "$FieldWidth" ] || fail "the client area is $clientW pixels wide, expected $FieldWidth"
if [ "$menuBar" -lt 10 ] || [ "$menuBar" -gt 60 ]; then
    fail "the client area is $clientH pixels high: no menu bar of a sensible height above 560"
fi
log "client area ${clientW}x${clientH} at ($clientX, $clientY), menu bar $menuBar"

# Centred on the screen, frame included: once the window manager has framed the window, the game
# centres it by its whole outer size (give it a moment to do so).
read -r screenW screenH < <(x xdotool getdisplaygeometry)
for _ in $(seq 50); do
    measure_main_window
    read -r frameLeft frameRight frameTop frameBottom < <(frame_extents)
    outerW=$((clientW + frameLeft + frameRight))
    outerH=$((clientH + frameTop + frameBottom))
    offX=$(((2 * (clientX - frameLeft) + outerW) - screenW))
    offY=$(((2 * (clientY - frameTop) + outerH) - screenH))
    if [ "${offX#-}" -le 2 ] && [ "${offY#-}" -le 2 ]; then
        break
    fi
    sleep 0.1
done
log "outer ${outerW}x${outerH}; frame centre off the screen centre by ($((offX / 2)), $((offY / 2)))"
if [ "${offX#-}" -gt 2 ] || [ "${offY#-}" -gt 2 ]; then
    fail "the window is not centred: its frame's centre is ($((offX / 2)), $((offY / 2))) off the screen's"
fi

# Not resizable: the size hints pin the size, and a request for a bigger window changes nothing.
hints=$(x xprop -id "$mainWindow" WM_NORMAL_HINTS)
if ! grep -q "minimum size: $clientW by $clientH" <<<"$hints" ||
    ! grep -q "maximum size: $clientW by $clientH" <<<"$hints"; then
    fail "the size hints do not fix the size at ${clientW}x${clientH}: $hints"
fi
x xdotool windowsize "$mainWindow" 1000 800
sleep 1  # nothing to wait for when the size stays put
measure_main_window
[ "${clientW}x${clientH}" = "${FieldWidth}x$((FieldHeight + menuBar))" ] ||
    fail "the window could be resized to ${clientW}x${clientH}"

shot1=$(shot empty-window) || exit 1
for point in "0 0" "764 0" "380 120" "760 400" "200 450" "764 559" "150 559"; do
    read -r px py <<<"$point"
    expect_field_pixel "$shot1" "$px" "$py" "$White" "white playfield before a level is loaded"
done
[ "$(field_pixel "$shot1" 380 -1)" != "$White" ] ||
    fail "the row above the playfield is white too: the playfield does not start below the menu bar"

# ---------------------------------------------------------------------------------------------------
begin_step "2: a game with a human opponent, lost, cannot be paused or continued"
toggle_opponent m
load_level "$duelFile"
menu s s "$mainWindow"
await_motion "the two-paddle game after Spiel starten" >/dev/null || exit 1
# Nobody steers paddle 2: the three balls go out at the top, within a minute or so.
wait_for 150 end_box_open || fail "the two-paddle game did not end"
endBox=$(await_window "$(basename "$program")") || exit 1
await_active "$endBox" "the end-of-game box"
shot "the end of the two-paddle game" >/dev/null || exit 1
x xdotool key Return
wait_for "$WaitLimit" is_unmapped "$endBox" || fail "Enter did not close the end-of-game box"
await_active "$mainWindow" "main"
# "Pause" is disabled and there is no "Fortsetzen": nothing can make the ended game run on.
expect_no_item p "Pause after the game ended"
expect_no_item f "Fortsetzen after the game ended"
expect_still "after the game ended"
[ -z "$(windows_named "$(basename "$program")")" ] || fail "the ended game showed another end-of-game box"
[ "$(paddle_left "$(shot "paddle 2 after the game")" "$Paddle2Row")" != none ] ||
    fail "paddle 2 is not at its place after the two-paddle game"
toggle_opponent m

# ---------------------------------------------------------------------------------------------------
begin_step "3: loading levels/beispiel.tsl through the open dialog"
load_level "$levelFile"
wait_for "$WaitLimit" playfield_is "$Cream" loaded || fail "the playfield did not turn cream"
shot2=$(shot level-loaded) || exit 1
expect_level_drawn "$shot2" "$levelFile"

# ---------------------------------------------------------------------------------------------------
begin_step "4: start, steer, pause and continue"
menu s s "$mainWindow"
running=$(await_motion "the game after Spiel starten") || exit 1
# A game without an opponent shows no paddle 2, not even the one left from the game before.
[ "$(paddle_left "$running" "$Paddle2Row")" = none ] || fail "paddle 2 is shown in a game without an opponent ($running)"
expect_paddle_moves Right 1 "steering after the start"
menu s p "$mainWindow"
expect_still "paused"
menu s f "$mainWindow"
await_motion "continued with Fortsetzen" >/dev/null || exit 1
expect_paddle_moves Left -1 "steering after Fortsetzen"
paddle_home
# Paused again while the help window is opened, so that a slow run cannot use up the three balls:
# this time by minimising the window. Brought back, the game stays paused until Fortsetzen.
x xdotool windowminimize "$mainWindow"
wait_for "$WaitLimit" is_unmapped "$mainWindow" || fail "the main window was not minimised"
sleep 1
x xdotool windowactivate "$mainWindow"
wait_for "$WaitLimit" is_mapped "$mainWindow" || fail "the minimised main window did not come back"
await_active "$mainWindow" "main"
expect_still "paused by minimising, after the window came back"

# ---------------------------------------------------------------------------------------------------
begin_step "5: the help window"
menu s f "$mainWindow"
menu b h "$mainWindow"
helpWindow=$(await_window "Hilfe und ReadMe") || exit 1
await_active "$helpWindow" "\"Hilfe und ReadMe\""
expect_paddle_moves Right 1 "steering while the help window has the focus"
expect_paddle_moves Left -1 "steering while the help window has the focus"
paddle_home
active_is "$helpWindow" || fail "the help window lost the focus while the paddle was steered"
# Tab moves from the text to the button "Schliesen", and space presses it.
x xdotool key Tab
x xdotool key space
wait_for "$WaitLimit" is_unmapped "$helpWindow" || fail "Tab and space on \"Schliesen\" did not close the help window"
await_active "$mainWindow" "main"
await_motion "the game after the help window closed" >/dev/null || exit 1

# ---------------------------------------------------------------------------------------------------
begin_step "6: the info box"
menu b i "$mainWindow"
infoBox=$(await_window "$ProductName") || exit 1
await_active "$infoBox" "the info box"
expect_still "with the info box open"
x xdotool key Return
wait_for "$WaitLimit" is_unmapped "$infoBox" || fail "Enter did not close the info box"
await_active "$mainWindow" "main"
await_motion "the game after the info box closed" >/dev/null || exit 1
menu s p "$mainWindow"

# ---------------------------------------------------------------------------------------------------
begin_step "7: quitting with Spiel, Beenden (while paused)"
menu s b "$mainWindow"
expect_clean_exit
expect_sanitizers_quiet

# ---------------------------------------------------------------------------------------------------
begin_step "8: a level named on the command line, played"
# As a desktop starts the game for a level file. Qt takes its own option -platform before the game
# looks at what is left.
start_game "$program" -platform xcb "$levelFile"
await_first_window
mainWindow=$(await_window "$Caption") || exit 1
wait_for "$WaitLimit" framed || fail "the window manager did not frame the main window"
await_active "$mainWindow" "main"
[ -z "$(windows_named "$ProductName")" ] || fail "the game answered its command line with a message box"
measure_main_window
wait_for "$WaitLimit" playfield_is "$Cream" loaded || fail "the level named on the command line was not loaded"
loaded=$(shot command-line-level) || exit 1
expect_level_drawn "$loaded" "$levelFile"
# With the level loaded, neither another level nor an opponent can be chosen.
expect_no_item l "Level laden with the level from the command line loaded"
expect_no_item m "Multiplayer with the level from the command line loaded"
menu s s "$mainWindow"
running=$(await_motion "the level from the command line after Spiel starten") || exit 1
[ "$(paddle_left "$running" "$Paddle2Row")" = none ] || fail "paddle 2 is shown in a single-player level ($running)"
# The ball starts upwards and breaks a brick of the level before it comes back: more of the brick rows
# changes than the ball alone could change (18 x 18 pixels).
brick_broken() {
    [ "$(pixels_changed "$loaded" "$(shot "bricks")" "${FieldWidth}x245+0+0")" -gt 900 ]
}
wait_for "$WaitLimit" brick_broken || fail "the ball broke no brick of the level from the command line"
expect_no_end_box
expect_paddle_moves Right 1 "steering in the level from the command line"
expect_paddle_moves Left -1 "steering in the level from the command line"
menu s b "$mainWindow"
expect_clean_exit
expect_sanitizers_quiet

# ---------------------------------------------------------------------------------------------------
begin_step "9: a two-paddle level named on the command line, against the computer"
start_game "$program" "$duelFile"
await_first_window
mainWindow=$(await_window "$Caption") || exit 1
wait_for "$WaitLimit" framed || fail "the window manager did not frame the main window"
await_active "$mainWindow" "main"
[ -z "$(windows_named "$ProductName")" ] ||
    fail "the game answered the two-paddle level on its command line with a message box"
measure_main_window
wait_for "$WaitLimit" playfield_is "$Cream" loaded || fail "the two-paddle level named on the command line was not loaded"
expect_level_drawn "$(shot command-line-duel)" "$duelFile"
menu s s "$mainWindow"
running=$(await_motion "the two-paddle level from the command line after Spiel starten") || exit 1
paddle2=$(paddle_left "$running" "$Paddle2Row")
[ "$paddle2" != none ] || fail "no paddle 2 in the two-paddle level from the command line ($running)"
# Nobody presses a key for paddle 2: it moves only when the computer steers it.
paddle2_moved() { [ "$(paddle_left "$(shot "paddle 2")" "$Paddle2Row")" != "$paddle2" ]; }
wait_for "$WaitLimit" paddle2_moved || fail "paddle 2 stood still at $paddle2: the computer does not steer it"
menu s b "$mainWindow"
expect_clean_exit
expect_sanitizers_quiet

passed=1
log "all steps passed"
