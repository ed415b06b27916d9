#!/usr/bin/env bash
# Draws a level in the real level editor on a virtual X display with a window manager, driven with the
# mouse and the keyboard as a level author would, saves it through the file dialog, and plays it in
# the real game: once loaded through "Level laden", once named on the game's command line. Then it
# opens a copy of duell.tsl, moves one of its free bricks with the mouse and the arrow keys, saves,
# and checks that the file changed in that brick's edges only.
#
#   editor_display_test.sh EDITOR GAME SIM      exit 0 when every step passed
#
# EDITOR, GAME and SIM are the built tessaroll3000-editor, tessaroll3000 and tessaroll-sim. Needs
# Xvfb, openbox, xdotool, xprop, xwininfo, ImageMagick and python3 (scripts/install-deps test installs
# them). A failing step is named on stderr; the screenshots and the programs' output are then kept in the
# work folder it names.
set -uo pipefail

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir

# The editor's field and the game's playfield, in playfield pixels.
readonly FieldWidth=765
readonly FieldHeight=560
readonly GridLeft=7 # the brick grid's first cell, 50 x 20 pixels each
readonly GridTop=60
readonly CellWidth=50
readonly CellHeight=20
readonly Cream=253,241,200
readonly EditorCaption="Tessaroll 3000 Editor"
readonly GameCaption="Tessaroll 3000        www.tessaroll.example"
readonly ProductName="Tessaroll 3000"

# What the author moves in step 6: brick 3_8 of duell.tsl, (357, 270)-(407, 290) off the grid,
# dragged 100 px down with the selection tool (its left edge stays on its grid line, the top comes
# to 370, 10 px from the nearest line, so nothing snaps), then 3 px right with the arrow key.
readonly MovedSection=3_8
readonly MovedFrom="357 270 407 290"
readonly MovedTo="360 370 410 390"

# What the author draws: type 2 (not the type the editor starts with), a stroke along row 10 from column 4 to column 9, and column 6 of it
# erased again with the right button. A game nobody steers breaks a brick of it within seconds (the
# ball starts upwards at 45 degrees and meets column 8 first).
readonly DrawType=2
readonly DrawRow=10
readonly DrawFrom=4
readonly DrawTo=9
readonly ErasedColumn=6

# The whole run may take this long (seconds); every single wait is bounded as well.
readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-300}
# How long a window, a dialog or an effect may take to appear (the sanitized build is slow).
readonly WaitLimit=30

editor=${1:?usage: editor_display_test.sh EDITOR GAME SIM}
game=${2:?usage: editor_display_test.sh EDITOR GAME SIM}
sim=${3:?usage: editor_display_test.sh EDITOR GAME SIM}
program=$editor

step="setting up"
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[editor display %3ds] %s\n' "$SECONDS" "$*" >&2; }

fail() {
    printf 'editor display test FAILED in step "%s": %s\n' "$step" "$*" >&2
    report_windows "The program's"
    exit 1
}

trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

# ---------------------------------------------------------------------------------------------------
# Helpers

framed() {
    x xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '^_NET_FRAME_EXTENTS(CARDINAL) = '
}

# Waits for the program's one window with the caption NAME, framed by the window manager and with
# the focus, and prints its id.
await_main_window() {
    local name=$1 id
    await_first_window
    id=$(await_window "$name") || exit 1
    wait_for "$WaitLimit" framed "$id" || fail "the window manager did not frame \"$name\""
    await_active "$id" "\"$name\""
    echo "$id"
}

caption_is() { [ "$(x xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }

# Where the editor's field lies on screen (fieldX, fieldY): the box of its cream pixels in the
# window, which while the level is empty is the whole field and nothing else.
find_editor_field() {
    local box w h px py
    box=$(x convert "$1" -crop "${clientW}x${clientH}+${clientX}+${clientY}" +repage \
        -fill black +opaque "rgb($Cream)" -fill white -opaque "rgb($Cream)" -trim -format '%w %h %X %Y' info:)
    read -r w h px py <<<"$box"
    [ "${w}x${h}" = "${FieldWidth}x${FieldHeight}" ] ||
        fail "the editor shows no empty cream field of ${FieldWidth}x${FieldHeight} (cream box: $box, $1)"
    fieldX=$((clientX + ${px#+}))
    fieldY=$((clientY + ${py#+}))
}

# The game's playfield on screen: below the menu bar, filling the client area's width.
find_game_field() {
    measure_window "$1"
    [ "$clientW" = "$FieldWidth" ] || fail "the game's client area is $clientW pixels wide, expected $FieldWidth"
    fieldX=$clientX
    fieldY=$((clientY + clientH - FieldHeight))
}

# The screen position of the centre of cell ROW, COLUMN of the field.
cell_x() { echo $((fieldX + GridLeft + CellWidth * ($1 - 1) + CellWidth / 2)); }
cell_y() { echo $((fieldY + GridTop + CellHeight * ($1 - 1) + CellHeight / 2)); }

# Crops the cell ROW, COLUMN (its 50 x 20 rectangle) out of a screenshot into OUT.
cell_crop() {
    x convert "$1" -crop "${CellWidth}x${CellHeight}+$((fieldX + GridLeft + CellWidth * ($3 - 1)))+$((fieldY + GridTop + CellHeight * ($2 - 1)))" \
        +repage "$4" || fail "could not crop cell $2, $3 out of $1"
}

# The number of pixels in which two pictures of the same size differ.
differing_pixels() {
    local count
    x compare -metric AE "$1" "$2" null: 2>"$work/compare.out"
    count=$(cat "$work/compare.out")
    [[ "$count" =~ ^[0-9]+$ ]] || fail "compare failed: $count"
    echo "$count"
}

# The number of pixels of cell ROW, COLUMN that differ from the brick picture of type TYP.
cell_differs_from_brick() {
    local file=$1 row=$2 column=$3 typ=$4
    x convert "$ScriptDir/../assets/STEIN$typ.bmp" -crop "${CellWidth}x${CellHeight}+0+0" +repage "$work/brick.png" ||
        fail "no picture for brick type $typ"
    cell_crop "$file" "$row" "$column" "$work/cell.png"
    differing_pixels "$work/brick.png" "$work/cell.png"
}

# Waits until the program has gone and checks that it ended with status 0 and that the sanitizers
# found nothing.
expect_clean_end() {
    expect_clean_exit "$1"
    if grep -E -q 'runtime error:|ERROR: (Address|Leak)Sanitizer' "$work/game.log"; then
        fail "the sanitizers reported errors in $1"
    fi
    # Kept apart: the next program started writes game.log afresh.
    cp "$work/game.log" "$work/$1-$SECONDS.log"
}

# Whether a brick of the drawn row is gone from the game's playfield since the screenshot BEFORE: one
# of its cells changed in more pixels than the ball (20 x 20) could cover.
brick_broken() {
    local now column changed
    now=$(shot "playing") || exit 1
    for column in "${drawnColumns[@]}"; do
        cell_crop "$before" "$DrawRow" "$column" "$work/cell-before.png"
        cell_crop "$now" "$DrawRow" "$column" "$work/cell-now.png"
        changed=$(differing_pixels "$work/cell-before.png" "$work/cell-now.png") || exit 1
        if [ "$changed" -gt 700 ]; then
            log "the brick in cell $DrawRow, $column broke ($changed pixels, $now)"
            return 0
        fi
    done
    rm -f "$now"
    return 1
}

# In the game window GAMEWINDOW with the drawn level loaded: the level shows the drawn bricks, Spiel
# starten lets the ball fly, a brick of the level breaks, and Spiel, Beenden quits.
play_drawn_level() {
    local gameWindow=$1 what=$2 column
    find_game_field "$gameWindow"
    loaded() {
        local file
        file=$(shot "$what loaded") || exit 1
        [ "$(x convert "$file" -crop "1x1+$((fieldX + 2))+$((fieldY + 2))" -depth 8 txt:- |
            sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')" = "$Cream" ]
    }
    wait_for "$WaitLimit" loaded || fail "$what: the game's playfield did not turn cream: no level loaded"
    before=$(shot "$what before the start") || exit 1
    for column in "${drawnColumns[@]}"; do
        [ "$(cell_differs_from_brick "$before" "$DrawRow" "$column" "$DrawType")" = 0 ] ||
            fail "$what: the game does not show the drawn brick in cell $DrawRow, $column ($before)"
    done
    [ "$(cell_differs_from_brick "$before" "$DrawRow" "$ErasedColumn" "$DrawType")" -ge 500 ] ||
        fail "$what: the game shows a brick in the erased cell $DrawRow, $ErasedColumn ($before)"
    choose_from_menu s s
    wait_for 60 brick_broken || fail "$what: the ball broke no brick of the drawn level within a minute"
    # The end-of-game box (titled with the program's name) would mean the three balls were lost.
    [ -z "$(windows_named "$(basename "$game")")" ] || fail "$what: the game ended while a brick was awaited"
    active_is "$gameWindow" || fail "$what: the game window lost the focus"
    choose_from_menu s b
    expect_clean_end game
}

# ---------------------------------------------------------------------------------------------------

make_work_folder editor-display
require_tools Xvfb openbox xdotool xprop xwininfo import convert compare timeout python3
for file in "$editor" "$game" "$sim"; do
    [ -x "$file" ] || fail "no program at $file"
done
levelFile=$work/levels/gezeichnet.tsl
mkdir "$work/levels"
drawnColumns=()
for column in $(seq "$DrawFrom" "$DrawTo"); do
    [ "$column" = "$ErasedColumn" ] || drawnColumns+=("$column")
done

start_display

# ---------------------------------------------------------------------------------------------------
begin_step "1: the editor starts with an empty level"
start_game "$editor"
editorWindow=$(await_main_window "$EditorCaption – Unbenannt") || exit 1
measure_window "$editorWindow"
find_editor_field "$(shot "editor started")"
log "editor window $editorWindow, field at ($fieldX, $fieldY)"
# Where the field lies in the editor's window, for a level whose field is not empty (step 6).
editorFieldLeft=$((fieldX - clientX))
editorFieldTop=$((fieldY - clientY))

# ---------------------------------------------------------------------------------------------------
begin_step "2: a type picked, a stroke drawn, a cell erased"
# The palette's keys: the eraser first, then the type, as an author switching would press them; the
# field has the keys from the start.
x xdotool key r
x xdotool key "$DrawType"
x xdotool mousemove "$(cell_x "$DrawFrom")" "$(cell_y "$DrawRow")"
sleep 0.3
x xdotool mousedown 1
# Across the row cell by cell, then a last sample beyond the end: the field paints every cell between
# two samples, so a sample lost on a busy machine changes nothing.
for column in $(seq $((DrawFrom + 1)) "$DrawTo"); do
    sleep 0.1
    x xdotool mousemove "$(cell_x "$column")" "$(cell_y "$DrawRow")"
done
sleep 0.3
x xdotool mouseup 1
modified() { caption_is "$editorWindow" "$EditorCaption – Unbenannt*"; }
wait_for "$WaitLimit" modified || fail "the caption did not get its * after the stroke"
x xdotool mousemove "$(cell_x "$ErasedColumn")" "$(cell_y "$DrawRow")"
sleep 0.3
x xdotool click 3
drawn() {
    local file differ
    file=$(shot drawn) || exit 1
    for column in $(seq $((DrawFrom - 1)) $((DrawTo + 1))); do
        differ=$(cell_differs_from_brick "$file" "$DrawRow" "$column" "$DrawType") || exit 1
        if [[ " ${drawnColumns[*]} " == *" $column "* ]]; then
            # The grid's light lines lie over the bricks in the editor.
            [ "$differ" -le 140 ] || return 1
        else
            [ "$differ" -ge 500 ] || return 1
        fi
    done
}
wait_for "$WaitLimit" drawn ||
    fail "the field does not show the bricks of type $DrawType in row $DrawRow, columns ${drawnColumns[*]}"
[ "$(x xdotool getactivewindow 2>/dev/null)" = "$editorWindow" ] || fail "the editor lost the focus while drawing"

# ---------------------------------------------------------------------------------------------------
begin_step "3: saved with Ctrl+S through the dialog \"Speichern unter\""
x xdotool key ctrl+s
# The file name field has the focus, its suggestion selected: typing replaces it.
answer_file_dialog "Speichern unter" "$levelFile"
saved() { caption_is "$editorWindow" "$EditorCaption – $(basename "$levelFile")"; }
wait_for "$WaitLimit" saved ||
    fail "the caption is \"$(x xdotool getwindowname "$editorWindow")\" after saving, not the file's name without *"
[ -f "$levelFile" ] || fail "no file at $levelFile after saving"
want=$(for column in "${drawnColumns[@]}"; do
    echo "$DrawRow $column $DrawType $((GridLeft + CellWidth * (column - 1))) $((GridTop + CellHeight * (DrawRow - 1)))"
done)
got=$("$sim" level "$levelFile" |
    python3 -c 'import json, sys
level = json.load(sys.stdin)
assert not level["multiplayer"]
for b in level["bricks"]:
    assert (b["right"] - b["left"], b["bottom"] - b["top"]) == (50, 20), b
    print(b["row"], b["col"], b["typ"], b["left"], b["top"])') ||
    fail "tessaroll-sim level did not read the saved file as a one-paddle level of whole bricks"
[ "$got" = "$want" ] || fail "the saved level holds other bricks than were drawn: got
$got
expected
$want"
# The palette's keys went to the field, not into the level's description (saved as comment lines).
! grep -q '^;' "$levelFile" || fail "the saved level has a description: the keys were typed into it ($levelFile)"
# The editor's settings live in the fresh configuration folder: the saved file is its latest.
grep -q -F "$levelFile" "$work/config/Tessaroll/tessaroll3000-editor.conf" 2>/dev/null ||
    fail "the editor's settings in $work/config/Tessaroll/tessaroll3000-editor.conf do not name the saved file"
x xdotool key ctrl+q
expect_clean_end editor
[ ! -e "$levelFile~" ] || fail "a recovery copy was left beside the saved file"

# ---------------------------------------------------------------------------------------------------
begin_step "4: the game loads the level through \"Level laden\" and plays it"
program=$game
start_game "$game"
gameWindow=$(await_main_window "$GameCaption") || exit 1
choose_from_menu s l
answer_file_dialog "Öffnen" "$levelFile"
[ -z "$(windows_named "$ProductName")" ] || fail "the game answered the drawn level with a message box"
await_active "$gameWindow" "the game's main window"
play_drawn_level "$gameWindow" "loaded through Level laden"

# ---------------------------------------------------------------------------------------------------
begin_step "5: the game started with the level on its command line plays it"
start_game "$game" "$levelFile"
gameWindow=$(await_main_window "$GameCaption") || exit 1
[ -z "$(windows_named "$ProductName")" ] || fail "the game answered its command line with a message box"
play_drawn_level "$gameWindow" "named on the command line"

# ---------------------------------------------------------------------------------------------------
begin_step "6: a brick of duell.tsl moved with the mouse and the arrow keys, and saved"
program=$editor
duell=$work/levels/duell.tsl
cp "$ScriptDir/../levels/duell.tsl" "$duell" && chmod u+w "$duell" || fail "could not copy duell.tsl"
cp "$duell" "$work/duell-before.tsl"
# The sim's reading of a file: one line per brick, "ROW_COLUMN TYP LEFT TOP RIGHT BOTTOM".
bricks_of() {
    "$sim" level "$1" | python3 -c 'import json, sys
for b in json.load(sys.stdin)["bricks"]:
    print("%d_%d %d %d %d %d %d" % (b["row"], b["col"], b["typ"], b["left"], b["top"], b["right"], b["bottom"]))'
}
bricksBefore=$(bricks_of "$duell") || fail "tessaroll-sim level could not read $duell"
grep -q "^$MovedSection [0-9]* $MovedFrom\$" <<<"$bricksBefore" || fail "duell.tsl has no brick $MovedSection at $MovedFrom"
start_game "$editor" "$duell"
editorWindow=$(await_main_window "$EditorCaption – duell.tsl") || exit 1
measure_window "$editorWindow"
fieldX=$((clientX + editorFieldLeft))
fieldY=$((clientY + editorFieldTop))
read -r fromLeft fromTop fromRight fromBottom <<<"$MovedFrom"
grabX=$((fieldX + (fromLeft + fromRight) / 2))
grabY=$((fieldY + (fromTop + fromBottom) / 2))
# The selection tool by its key, then a drag in steps, as a hand would.
x xdotool key w
x xdotool mousemove "$grabX" "$grabY"
sleep 0.3
x xdotool mousedown 1
for dy in 10 30 50 70 90 100; do
    sleep 0.1
    x xdotool mousemove "$grabX" $((grabY + dy))
done
sleep 0.3
x xdotool mouseup 1
moved() { caption_is "$editorWindow" "$EditorCaption – duell.tsl*"; }
wait_for "$WaitLimit" moved || fail "the caption did not get its * after the drag"
for _ in 1 2 3; do
    x xdotool key Right
    sleep 0.1
done
sleep 0.3
x xdotool key ctrl+s
saved() { caption_is "$editorWindow" "$EditorCaption – duell.tsl"; }
wait_for "$WaitLimit" saved ||
    fail "the caption is \"$(x xdotool getwindowname "$editorWindow")\" after saving, not the file's name without *"
bricksAfter=$(bricks_of "$duell") || fail "tessaroll-sim level could not read the saved $duell"
wantBricks=$(sed "s/^\($MovedSection [0-9]*\) $MovedFrom\$/\1 $MovedTo/" <<<"$bricksBefore")
[ "$bricksAfter" = "$wantBricks" ] || fail "the saved level's bricks are not duell.tsl's with $MovedSection at $MovedTo:
$(diff <(echo "$wantBricks") <(echo "$bricksAfter"))"
# In the file itself only the moved brick's four edges changed, in place.
wantLines="< left=357
< top=270
< right=407
< bottom=290
---
> left=360
> top=370
> right=410
> bottom=390"
[ "$(diff "$work/duell-before.tsl" "$duell" | grep -c '^[0-9]')" = 1 ] &&
    [ "$(diff "$work/duell-before.tsl" "$duell" | tr -d '\r' | sed 1d)" = "$wantLines" ] ||
    fail "saving changed more of duell.tsl than the moved brick's edges:
$(diff "$work/duell-before.tsl" "$duell")"
x xdotool key ctrl+q
expect_clean_end editor

passed=1
log "all steps passed"
