# Shared by the tests that run the real game on a private virtual X display, with or without a window
# manager (display_test.sh, installed_game_test.sh, missing_parts_test.sh); sourced, not run. The sourcing script defines log and
# fail, sets WaitLimit and OverallLimit, and keeps the state below up to date.

work=
xvfbPid=
wmPid=
compositorPid=  # a Wayland compositor, where a test runs one
gamePid=
watchdogPid=
recorderPid=  # a background copy of what reaches a sound device, where a test makes one
keysDown=()
passed=0

# Lets go of held keys, stops the game, the window manager and the display, and keeps the work
# folder (screenshots, logs) only when the test failed.
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$xvfbPid" ] && kill -0 "$xvfbPid" 2>/dev/null; then
        for key in "${keysDown[@]}"; do
            timeout 5 xdotool keyup "$key" 2>/dev/null
        done
    fi
    # The game first, while its display still runs; then the window manager and the display.
    for pid in "$gamePid" "$compositorPid" "$wmPid" "$xvfbPid"; do
        [ -n "$pid" ] || continue
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    [ -n "$watchdogPid" ] && kill "$watchdogPid" 2>/dev/null && wait "$watchdogPid" 2>/dev/null
    [ -n "$recorderPid" ] && kill "$recorderPid" 2>/dev/null && wait "$recorderPid" 2>/dev/null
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

# A fresh work folder with private runtime, configuration, cache and data folders for the game, and
# the watchdog that ends the run after OverallLimit seconds. The watchdog holds none of the output
# open, or the test runner would wait for it.
make_work_folder() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-$1.XXXXXX") || fail "no work folder"
    mkdir -m 700 "$work/runtime" "$work/config" "$work/cache" "$work/data"
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$OverallLimit" &
        sleeper=$!
        wait "$sleeper" && kill -TERM $$
    ) >/dev/null 2>&1 &
    watchdogPid=$!
}

# Names the step that follows in the log and in any failure message.
begin_step() {
    step=$1
    log "step $step"
}

# For a failure message: the captions of the program's windows on screen, if it still runs.
report_windows() {
    [ -n "$gamePid" ] && kill -0 "$gamePid" 2>/dev/null || return 0
    local id names=()
    for id in $(timeout 5 xdotool search --onlyvisible --pid "$gamePid" 2>/dev/null); do
        names+=("\"$(timeout 5 xdotool getwindowname "$id" 2>/dev/null)\"")
    done
    echo "$1 windows on screen: ${names[*]:-none}" >&2
}

require_tools() {
    local missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] || fail "missing tools: ${missing[*]} (scripts/install-deps test installs them)"
}

# Runs an X client with a bound on its time, so that no step can hang.
x() { timeout 15 "$@"; }

# Polls COMMAND every 0.1 s until it succeeds, for at most LIMIT seconds.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    while ! "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# A virtual display with no window manager: nobody frames the windows or hands out the focus.
# -noreset: by default the server resets itself whenever its last client leaves, and a client that
# connects in that moment is dropped ("Failed to open the display"); the probes below come and go
# just before the window manager or the program connects.
start_bare_display() {
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfbPid=$!
    wait_for 30 test -s "$work/display" || fail "Xvfb gave no display number (see $work/xvfb.log)"
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
    wait_for 30 x xdotool getdisplaygeometry >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
    log "Xvfb on $DISPLAY"
}

# The same with a window manager, which gives the windows their frames and the focus, as on a desktop.
start_display() {
    start_bare_display
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wmPid=$!
    wait_for 30 wm_running || fail "openbox did not start (see $work/openbox.log)"
}

wm_running() {
    kill -0 "$wmPid" 2>/dev/null || fail "openbox exited (see $work/openbox.log)"
    x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts PROGRAM [ARGUMENT...] on the display with the game's sounds silenced and private folders
# for what Qt keeps; its output goes to game.log. With GamePlatform=wayland it starts on the Wayland
# display WAYLAND_DISPLAY instead, in the runtime folder WaylandRuntime, and sees no X display.
start_game() {
    local program=$1
    shift
    [[ "$program" = /* ]] || program=$PWD/$program
    (
        export QT_QPA_PLATFORM=${GamePlatform:-xcb} SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/runtime
        if [ "$QT_QPA_PLATFORM" = wayland ]; then
            export XDG_RUNTIME_DIR=$WaylandRuntime
            unset DISPLAY
        fi
        # libxkbcommon-x11 copies the keyboard's atom names with strndup, and they are not
        # NUL-terminated: legal, but the address sanitizer's strict string checks stop Qt's start on
        # X11 there. Everything else the sanitizers are set to check stays on.
        if [ -n "${ASAN_OPTIONS:-}" ]; then
            export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0
        fi
        export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
        cd "$work" || exit 1
        exec "$program" "$@"
    ) >"$work/game.log" 2>&1 &
    gamePid=$!
    log "game started, process $gamePid"
}

game_alive() {
    kill -0 "$gamePid" 2>/dev/null || fail "the game exited unexpectedly"
}
game_gone() { ! kill -0 "$gamePid" 2>/dev/null; }

# After "Beenden" (or Ctrl+Q): the program, named WHAT in failures (default: the game), must go
# within the wait limit and end with status 0.
# shellcheck disable=SC2120 # WHAT is optional
expect_clean_exit() {
    local what=${1:-the game} status
    wait_for "$WaitLimit" game_gone || fail "$what still runs ${WaitLimit} s after it was told to quit"
    wait "$gamePid"
    status=$?
    gamePid=
    [ "$status" = 0 ] || fail "$what exited with status $status"
}

# Waits until the game has opened a window at all.
await_first_window() {
    local end=$((SECONDS + WaitLimit))
    until timeout 2 xdotool search --sync --pid "$gamePid" >/dev/null 2>&1; do
        game_alive
        [ "$SECONDS" -ge "$end" ] && fail "the game opened no window within ${WaitLimit} s"
    done
}

# The visible windows of the game whose caption is exactly NAME, one id per line.
windows_named() {
    local id
    for id in $(x xdotool search --onlyvisible --pid "$gamePid" 2>/dev/null); do
        [ "$(x xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
    done
}

# Waits until the game shows exactly one visible window named NAME and prints its id.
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

is_mapped() { x xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_unmapped() { ! is_mapped "$1"; }
active_is() { [ "$(x xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

await_active() {
    wait_for "$WaitLimit" active_is "$1" ||
        fail "window $2 did not get the focus (active: \"$(x xdotool getactivewindow getwindowname 2>/dev/null)\")"
}

# Whether one of the game's menus is open: a popup window of the game on screen. (Qt does not give
# every menu popup a menu window type, so the popup's override-redirect flag tells.)
menu_open() {
    local id
    for id in $(x xdotool search --onlyvisible --pid "$gamePid" 2>/dev/null); do
        x xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
menu_closed() { ! menu_open; }

# Opens a menu of the menu bar with Alt+BARKEY and chooses the item with access letter ITEMKEY, as a
# player would. The caller has made sure the right window has the focus.
choose_from_menu() {
    x xdotool key "alt+$1"
    wait_for "$WaitLimit" menu_open || fail "Alt+$1 opened no menu"
    x xdotool key "$2"
    wait_for "$WaitLimit" menu_closed || fail "the menu stayed open after \"$2\" (no item with that letter?)"
}

# Waits for the file dialog titled TITLE, types PATH into its file name field (which has the focus)
# and confirms with Enter, as a user would; returns once the dialog is gone.
answer_file_dialog() {
    local title=$1 path=$2 dialog
    dialog=$(await_window "$title") || exit 1
    await_active "$dialog" "\"$title\""
    x xdotool type --delay 20 "$path"
    x xdotool key Return
    wait_for "$WaitLimit" is_unmapped "$dialog" || fail "the dialog \"$title\" did not close after Enter"
}

# Screenshots of the whole screen, numbered so that a failure leaves them in order.
shot() {
    local count file
    count=$(($(cat "$work/shots" 2>/dev/null || echo 0) + 1))
    echo "$count" >"$work/shots"
    file=$(printf '%s/%03d-%s.png' "$work" "$count" "${1// /-}")
    x import -window root "$file" || fail "import could not take screenshot $file"
    echo "$file"
}

# The window's client area on screen: clientX, clientY, clientW, clientH.
measure_window() {
    local info
    info=$(x xwininfo -id "$1") || fail "xwininfo could not read window $1"
    clientX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    clientY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    clientW=$(sed -n 's/^ *Width: *//p' <<<"$info")
    clientH=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Holds KEY down for SECONDS; the clean-up lets go of every key ever held, should a run be cut off.
hold_key() {
    [[ " ${keysDown[*]} " == *" $1 "* ]] || keysDown+=("$1")
    x xdotool keydown "$1"
    sleep "$2"
    x xdotool keyup "$1"
}
