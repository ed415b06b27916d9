#!/usr/bin/env bash
# Runs the real game with parts of its surroundings missing and plays it from the keyboard each time,
# on a virtual X display with no window manager (nobody frames the windows or hands out the focus):
#
#   intact        everything in place: both sounds reach the sound device
#   ohne-klang    chop.wav missing, button.wav junk: the alert tone plays for both
#   kaputt        chop.wav cut off inside its header, button.wav empty: the alert tone plays for both
#   ohne-geraet   no sound server and no sound card: the game plays silently, and says nothing
#   ohne-schrift  no font at all: the window still appears and the game draws and plays
#   ohne-bild     a brick type with no picture: the error box, then the game starts and plays
#   ohne-sitzungsbus  no session bus: the game starts none (it runs no dbus-launch)
#
# Each time the main window must appear, a level is loaded through the open dialog, the game is
# started and its frames run, and Spiel, Beenden ends it with exit status 0; the game's output may
# hold only the notices named below (no sanitizer report, no complaint of a sound library).
# The program is copied into a scratch folder per run, since the game reads its sounds from the
# folder of its program file. Where a sound device is wanted, SDL's "disk" driver writes what the
# game plays to a named pipe, which the test copies to a file, so it sees which sound reached the
# device.
#
#   missing_parts_test.sh PROGRAM
#
# PROGRAM is the built tessaroll3000, with the chop.wav and button.wav the build puts beside it.
# Needs Xvfb, xdotool, xwininfo and ImageMagick (scripts/install-deps test).
set -uo pipefail

program=${1:?usage: missing_parts_test.sh PROGRAM}
readonly Caption="Tessaroll 3000        www.tessaroll.example"
readonly FieldHeight=560
readonly Cream=253,241,200
readonly WaitLimit=20
readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-240}

step="setting up"
ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[missing %3ds] %s\n' "$SECONDS" "$*" >&2; }
fail() {
    printf 'missing parts test FAILED in step "%s": %s\n' "$step" "$*" >&2
    # What the screen showed, kept with the logs.
    if [ -n "$xvfbPid" ] && [ -n "$work" ] && timeout 5 import -window root "$work/failed.png" 2>/dev/null; then
        echo "The screen at the failure: $work/failed.png" >&2
    fi
    exit 1
}

trap cleanup EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

# ---------------------------------------------------------------------------------------------------
# Helpers

# With no window manager the focus stays where it was put: every key goes to a window given the focus
# first.
focus() {
    x xdotool windowfocus --sync "$1" >/dev/null 2>&1 || fail "could not give the focus to window $1"
}

menu() {
    game_alive
    focus "$mainWindow"
    choose_from_menu "$1" "$2"
}

# "r,g,b" of the main window's playfield at (2, 2), just below the menu bar.
playfield_corner() {
    local height
    height=$(x xwininfo -id "$mainWindow" | sed -n 's/^ *Height: *//p') || return 1
    x import -window "$mainWindow" "$work/window.png" || return 1
    x convert "$work/window.png" -crop "1x1+2+$((height - FieldHeight + 2))" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
playfield_is() { [ "$(playfield_corner)" = "$1" ]; }

# Whether two pictures of the main window taken a moment apart differ: the ball flies.
window_moves() {
    local changed
    x import -window "$mainWindow" "$work/before.png" || return 1
    sleep 0.3
    x import -window "$mainWindow" "$work/after.png" || return 1
    changed=$(x compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | head -n 1)
    [[ "$changed" =~ ^[0-9] ]] && awk -v n="${changed%% *}" 'BEGIN { exit !(n + 0 > 0) }'
}

# The samples of a WAV file's data chunk as one line of hex digits. Our WAV files have the plain
# 44-byte header, with the data chunk right after the format chunk.
wav_samples() {
    [ "$(head -c 40 "$1" | tail -c 4)" = data ] || fail "$1 has no data chunk at byte 36"
    local length
    length=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
    tail -c +45 "$1" | head -c "$length" | od -An -v -tx1 | tr -d ' \n'
}

# How often the hex digits SAMPLES occur in what the game sent to the sound device so far.
times_played() {
    od -An -v -tx1 "$caseDir/device.raw" 2>/dev/null | tr -d ' \n' >"$work/device.hex"
    grep -o -F "$1" "$work/device.hex" | grep -c .
}

# SDL's disk driver starts its file afresh each time the device opens, and the game opens the device
# for each sound again. So the driver writes into a named pipe, and one cat copies everything from it
# to the end of device.raw until the case ends. It holds the pipe open for writing as well, so it sees
# no end between two openings and the game never waits for a reader.
record_device() {
    cat 0<>"$caseDir/device.fifo" >>"$caseDir/device.raw" 2>/dev/null &
    recorderPid=$!
}
stop_recording_device() {
    [ -n "$recorderPid" ] || return 0
    kill "$recorderPid" 2>/dev/null
    wait "$recorderPid" 2>/dev/null
    recorderPid=
}

chop_and_button_played() {
    [ "$(times_played "$chopSamples")" -ge 1 ] && [ "$(times_played "$buttonSamples")" -ge 1 ]
}
alert_played_twice() { [ "$(times_played "$alertSamples")" -ge 2 ]; }

# Whether the game has a sound device open: SDL feeds each one from a thread of its own.
device_thread() { grep -q '^SDLAudio' /proc/"$gamePid"/task/*/comm 2>/dev/null; }

# A scratch folder for one run with the program in it (the caller adds the sounds), and a start
# script that sets the run's environment and becomes the game. Each setting is NAME=VALUE, -NAME to
# remove it, or "disk": SDL's disk driver as the sound device, writing to device.fifo in the folder
# (record_device copies it to device.raw).
prepare_case() {
    local name=$1 setting
    shift
    caseDir=$work/$name
    mkdir "$caseDir" || fail "no folder $caseDir"
    cp "$program" "$caseDir/tessaroll3000" || fail "could not copy the program"
    # The open dialog starts in the levels folder beside the program: a bare name finds them.
    cp -r "$work/levels" "$caseDir/levels" || fail "could not copy the levels"
    {
        echo '#!/usr/bin/env bash'
        for setting in "$@"; do
            if [ "$setting" = disk ]; then
                mkfifo "$caseDir/device.fifo" || fail "no named pipe for the sound device"
                printf 'export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=%q\n' "$caseDir/device.fifo"
            elif [[ "$setting" = -* ]]; then
                printf 'unset %s\n' "${setting#-}"
            else
                printf 'export %q\n' "$setting"
            fi
        done
        printf 'exec %q\n' "$caseDir/tessaroll3000"
    } >"$caseDir/start"
    chmod +x "$caseDir/start"
}

# Plays one run prepared by prepare_case: the level named LEVEL through the open dialog, the error box when BOX is
# "box", the start, and then SOUNDS: "files" (chop.wav and button.wav reach the device), "alert"
# (the alert tone for both hits, and not the chop), "silent" (no device open while the game plays)
# or "any". The game's output may hold only lines that match the extended regular expression SAID.
play_case() {
    local name=$1 level=$2 box=$3 sounds=$4 said=$5 dialog errorBox unexpected
    begin_step "$name: the main window"
    [ -p "$caseDir/device.fifo" ] && record_device
    start_game "$caseDir/start"
    await_first_window
    mainWindow=$(await_window "$Caption") || exit 1
    is_mapped "$mainWindow" || fail "the main window is not on screen"
    [ "$(readlink "/proc/$gamePid/exe")" = "$caseDir/tessaroll3000" ] ||
        fail "the process runs $(readlink "/proc/$gamePid/exe"), not the copy beside this run's sounds"

    begin_step "$name: loading $level"
    menu s l
    dialog=$(await_window "Öffnen") || exit 1
    focus "$dialog"
    x xdotool type --delay 20 "$level"
    x xdotool key Return
    wait_for "$WaitLimit" is_unmapped "$dialog" || fail "the open dialog did not close after Enter"
    if [ "$box" = box ]; then
        errorBox=$(await_window "tessaroll3000") || exit 1
        focus "$errorBox"
        x xdotool key Return
        wait_for "$WaitLimit" is_unmapped "$errorBox" || fail "Enter did not close the error box"
    elif [ -n "$(windows_named tessaroll3000)" ]; then
        fail "the game answered the level with an error box"
    fi
    wait_for "$WaitLimit" playfield_is "$Cream" || fail "the playfield did not turn cream"

    begin_step "$name: playing"
    menu s s
    wait_for "$WaitLimit" window_moves || fail "nothing moves after Spiel starten"
    case $sounds in
        files)
            wait_for "$WaitLimit" chop_and_button_played ||
                fail "chop.wav and button.wav did not both reach the sound device"
            [ "$(times_played "$alertSamples")" = 0 ] || fail "the alert tone played although both files are fine"
            ;;
        alert)
            wait_for "$WaitLimit" alert_played_twice ||
                fail "the alert tone did not play for both hits ($(times_played "$alertSamples") times)"
            [ "$(times_played "$chopSamples")" = 0 ] ||
                fail "chop.wav's samples played, though the file beside the program is missing or broken"
            ;;
        silent)
            game_alive
            ! device_thread || fail "the game has a sound device open"
            ;;
    esac

    begin_step "$name: quitting with Spiel, Beenden"
    menu s b
    expect_clean_exit
    stop_recording_device
    cp "$work/game.log" "$caseDir/game.log"
    if grep -E -q 'runtime error:|ERROR: (Address|Leak)Sanitizer' "$caseDir/game.log"; then
        fail "the sanitizers reported errors"
    fi
    unexpected=$(grep -v -E "$said" "$caseDir/game.log")
    [ -z "$unexpected" ] || fail "the game said more than expected: $(head -n 5 <<<"$unexpected")"
    log "$name: passed ($(grep -c . "$caseDir/game.log") lines of output)"
}

# ---------------------------------------------------------------------------------------------------

make_work_folder missing
require_tools Xvfb xdotool xwininfo import convert compare od timeout
[ -x "$program" ] || fail "no program at $program"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
programDir=$(dirname "$program")
for sound in chop.wav button.wav; do
    [ -f "$programDir/$sound" ] || fail "no $sound beside $program"
done
chopSamples=$(wav_samples "$programDir/chop.wav") || exit 1
buttonSamples=$(wav_samples "$programDir/button.wav") || exit 1
alertSamples=$(wav_samples "$ScriptDir/../assets/alert.wav") || exit 1

# The ball's first flight hits the destructible brick 1_1 (chop.wav) after about 13 frames and the
# indestructible 1_2 (button.wav) after about 51; 2_1 keeps the level from being won meanwhile.
mkdir "$work/levels" || fail "no folder for the levels"
cat >"$work/levels/klang.tsl" <<'EOF'
[Config]
Multiplayer=0

[1_1]
visible=1
typ=1
left=300
top=480
right=350
bottom=500

[1_2]
visible=1
typ=10
left=420
top=400
right=470
bottom=420

[2_1]
visible=1
typ=3
left=7
top=60
right=57
bottom=80
EOF
# The same with a brick type that has no picture, drawn last and far from the ball.
cp "$work/levels/klang.tsl" "$work/levels/ohne-bild.tsl"
printf '\n[3_1]\nvisible=1\ntyp=12\nleft=700\ntop=60\nright=750\nbottom=80\n' >>"$work/levels/ohne-bild.tsl"

start_bare_display

# What the game may say. SDL's disk driver announces itself; without any font, Qt's Fusion style warns
# each time it draws a menu item with a shortcut. Anything else (a sanitizer's report, a library's
# complaint about a missing device or file) fails the run.
readonly DiskNotice='^CRITICAL: (You are using the SDL disk i/o audio driver!| Writing to file \[.*\]\.)$'
readonly Nothing='^$'
readonly FontlessMenu='^QFont::setPointSizeF: Point size <= 0 \(-?[0-9.]+\), must be greater than 0$'

prepare_case intact disk
cp "$programDir/chop.wav" "$programDir/button.wav" "$caseDir/"
play_case intact klang.tsl no files "$DiskNotice"

prepare_case ohne-klang disk
yes 'kein Klang' | head -c 3000 >"$caseDir/button.wav"
play_case ohne-klang klang.tsl no alert "$DiskNotice"

prepare_case kaputt disk
head -c 30 "$programDir/chop.wav" >"$caseDir/chop.wav"
: >"$caseDir/button.wav"
play_case kaputt klang.tsl no alert "$DiskNotice"

# No server at the address the sound library is sent to, and a sound library configuration that
# names no device at all, as on a machine without a sound card.
prepare_case ohne-geraet -SDL_AUDIODRIVER "PULSE_SERVER=unix:$work/ohne-geraet/kein-server" \
    "ALSA_CONFIG_PATH=$work/ohne-geraet/alsa.conf"
: >"$caseDir/alsa.conf"
cp "$programDir/chop.wav" "$programDir/button.wav" "$caseDir/"
play_case ohne-geraet klang.tsl no silent "$Nothing"

# A font configuration with no font folder, and an empty folder where Qt would look for its own.
prepare_case ohne-schrift SDL_AUDIODRIVER=dummy "FONTCONFIG_FILE=$work/ohne-schrift/fonts.conf" \
    "QT_QPA_FONTDIR=$work/ohne-schrift/fonts"
mkdir "$caseDir/fonts" "$caseDir/fontcache"
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$caseDir/fontcache" \
    >"$caseDir/fonts.conf"
cp "$programDir/chop.wav" "$programDir/button.wav" "$caseDir/"
play_case ohne-schrift klang.tsl no any "$FontlessMenu"

prepare_case ohne-bild disk
cp "$programDir/chop.wav" "$programDir/button.wav" "$caseDir/"
play_case ohne-bild ohne-bild.tsl box files "$DiskNotice"

# No session bus: no address, none in the runtime folder. D-Bus would fork the game to start one
# with dbus-launch (for Qt's accessibility and SDL's audio driver), from the sound thread as well,
# and such a child can hang for good, the game with it. The game must run no dbus-launch: the one
# first on the search path here only notes that it ran.
prepare_case ohne-sitzungsbus -DBUS_SESSION_BUS_ADDRESS SDL_AUDIODRIVER=dummy \
    "PATH=$work/ohne-sitzungsbus/bin:$PATH"
mkdir "$caseDir/bin"
printf '#!/bin/sh\necho "$@" >>%q\nexit 1\n' "$caseDir/dbus-launch-ran" >"$caseDir/bin/dbus-launch"
chmod +x "$caseDir/bin/dbus-launch"
[ ! -e "$work/runtime/bus" ] || fail "the runtime folder has a session bus"
cp "$programDir/chop.wav" "$programDir/button.wav" "$caseDir/"
play_case ohne-sitzungsbus klang.tsl no any "$Nothing"
[ ! -e "$caseDir/dbus-launch-ran" ] ||
    fail "the game ran dbus-launch to start a session bus ($(head -n 1 "$caseDir/dbus-launch-ran"))"

passed=1
log "all runs passed"
