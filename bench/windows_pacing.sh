#!/usr/bin/env bash
# Measures the Windows game (tessaroll3000.exe) under Wine on a private X display with openbox, side
# by side with the floor program windows_floor.exe (one square moved every 15 ms by the same kind of
# message loop): the processor time of the program's process and of its wineserver (each thread's
# time on a processor from /proc/PID/task/TID/schedstat, in nanoseconds, where utime + stime count
# whole 10 ms ticks; as a share of one core), the wake-ups of each thread (voluntary context
# switches), and the frame spacing (each frame's start, written by the program on exit when
# TESSAROLL_FRAME_LOG names a file). Phases: side by side at the same time for N s, the game started
# with levels/beispiel.tsl on its command line and a game started from the menu, played by
# wine_ball_follower (it watches the window and presses the arrow keys), and the floor on a second
# private X display with a Wine prefix and wineserver of its own, which gets each of the follower's
# key events at the same moment; then the game paused for R s; then the game started again with no
# level for R s. Measured at the same time, both see the same load on the machine, and each is the
# first program in a fresh prefix (a wineserver that has served programs before costs more). Prints
# the report with each goal beside it.
#
# Usage: bench/windows_pacing.sh [--seconds N] [--rest-seconds R] [--no-follower]
#   --seconds N, --rest-seconds R  how long it plays and how long it rests (defaults 20 and 10)
#   --no-follower                  no keys for either: the ball is left alone (a ball is lost every
#                                  few seconds, and three lost balls end the round)
# WINDOWS_BUILD_DIR and LINUX_BUILD_DIR choose the build folders (build/windows, build/release).
set -uo pipefail

ScriptDir=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$ScriptDir/.." && pwd)
seconds=20
restSeconds=10
useFollower=yes
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) seconds=${2:?}; shift 2 ;;
        --rest-seconds) restSeconds=${2:?}; shift 2 ;;
        --no-follower) useFollower=no; shift ;;
        *) echo "usage: windows_pacing.sh [--seconds N] [--rest-seconds R] [--no-follower]" >&2; exit 2 ;;
    esac
done
windowsBuild=${WINDOWS_BUILD_DIR:-$root/build/windows}
linuxBuild=${LINUX_BUILD_DIR:-$root/build/release}

readonly OverallLimit=$((300 + 2 * seconds + 2 * restSeconds))
readonly WaitLimit=30
readonly Caption="Tessaroll 3000        www.tessaroll.example"
readonly MenuHeight=19 # Wine draws the menu bar inside the window's X window, above the client area

step="setting up"
# shellcheck source=tests/display_support.sh
source "$root/tests/display_support.sh"
log() { printf '[windows_pacing %3ds] %s\n' "$SECONDS" "$*" >&2; }
fail() {
    printf 'windows_pacing.sh FAILED in step "%s": %s\n' "$step" "$*" >&2
    report_windows "The program's"
    exit 1
}
floorPid=
floorXvfbPid=
floorWmPid=
followerPid=
# The Wine servers of the private prefixes go with the displays. On a failure the programs' own
# output is shown first, as the kept work folder holds it.
stop_wine() {
    local status=$?
    local prefix pid out
    if [ "$passed" != 1 ] && [ -n "$work" ]; then
        for out in "$work"/*.out; do
            [ -s "$out" ] || continue
            echo "--- $(basename "$out") (last 40 lines) ---" >&2
            tail -n 40 "$out" >&2
        done
    fi
    if [ -n "$followerPid" ] && kill -0 "$followerPid" 2>/dev/null; then
        kill "$followerPid" 2>/dev/null
        wait "$followerPid" 2>/dev/null
    fi
    for prefix in "${WINEPREFIX:-}" "${floorPrefix:-}"; do
        if [ -n "$prefix" ] && [ -d "$prefix" ]; then
            WINEPREFIX=$prefix timeout 20 wineserver -k >/dev/null 2>&1
        fi
    done
    for pid in "$floorPid" "$floorWmPid" "$floorXvfbPid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    # cleanup ends the script with the status it finds.
    (exit "$status")
    cleanup
}
trap stop_wine EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

require_tools Xvfb openbox xdotool xprop xwininfo wine wineboot wineserver python3
cmake --preset windows -B "$windowsBuild" >/dev/null || fail "cmake --preset windows failed"
cmake --build "$windowsBuild" -j4 --target tessaroll3000 windows_floor >/dev/null ||
    fail "the Windows programs did not build"
cmake --preset release -B "$linuxBuild" -DTESSAROLL_BUILD_BENCH=ON >/dev/null || fail "cmake --preset release failed"
cmake --build "$linuxBuild" -j4 --target wine_ball_follower >/dev/null || fail "wine_ball_follower did not build"
programDir=$windowsBuild/src/windows
follower=$linuxBuild/bench/wine_ball_follower

make_work_folder windows-pacing
start_display
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
floorPrefix=$work/wine-floor

# The floor's own display with a window manager, beside the game's.
begin_step "starting the floor's display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/floor-display" >"$work/floor-xvfb.log" 2>&1 &
floorXvfbPid=$!
wait_for 30 test -s "$work/floor-display" || fail "the floor's Xvfb gave no display number"
floorDisplay=:$(head -n 1 "$work/floor-display")
wait_for 30 env DISPLAY="$floorDisplay" timeout 15 xdotool getdisplaygeometry >/dev/null 2>&1 ||
    fail "display $floorDisplay does not answer"
DISPLAY=$floorDisplay openbox --sm-disable >"$work/floor-openbox.log" 2>&1 &
floorWmPid=$!
floor_wm_running() {
    DISPLAY=$floorDisplay x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_for 30 floor_wm_running || fail "openbox did not start on $floorDisplay"
log "the floor's display is $floorDisplay"

begin_step "making the Wine prefixes"
timeout 120 wineboot --init >"$work/wineboot.log" 2>&1 &
gameBoot=$!
WINEPREFIX=$floorPrefix timeout 120 wineboot --init >"$work/wineboot-floor.log" 2>&1 ||
    fail "wineboot failed (see $work/wineboot-floor.log)"
wait "$gameBoot" || fail "wineboot failed (see $work/wineboot.log)"

# The wineserver of PREFIX: the one whose environment names it.
wineserver_pid() {
    local pid
    for pid in $(pgrep -x 'wineserver|wineserver64'); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$1"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# Starts PROGRAM.exe [ARGUMENT...] from the program folder (so that levels/ lies beside it), its
# frame log in $work/LOGNAME, on the display and in the prefix of the environment; its process in
# startedPid.
start_windows_program() {
    local logName=$1
    shift
    (
        cd "$programDir" || exit 1
        TESSAROLL_FRAME_LOG="Z:${work//\//\\}\\$logName" exec wine "$@"
    ) >"$work/${logName%.log}.out" 2>&1 &
    startedPid=$!
    log "started $1 on $DISPLAY, process $startedPid"
}

# The X window whose caption is exactly NAME, of the program with process PID.
await_named() {
    local found=
    local end=$((SECONDS + WaitLimit))
    until found=$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$found" ]; do
        kill -0 "$2" 2>/dev/null || fail "the program exited unexpectedly"
        [ "$SECONDS" -ge "$end" ] && fail "no window \"$1\" appeared"
        sleep 0.2
    done
    echo "$found"
}

# Alt+BARKEY, then ITEMKEY, in WINDOW (Wine's menus answer their access letters).
menu_keys() {
    x xdotool windowactivate --sync "$3" >/dev/null 2>&1
    x xdotool key "alt+$1"
    sleep 0.4
    x xdotool key "$2"
    sleep 0.4
}

# Measures for SECONDS, at the same time, each PHASE PID PREFIX given: the processor time and
# wake-ups of every thread of the program with process PID and of the wineserver of PREFIX, and the
# clock (CLOCK_MONOTONIC_RAW, which is what Wine's QueryPerformanceCounter counts) at both ends, into
# $work/PHASE.json.
measure() {
    local duration=$1 server
    shift
    local specs=()
    while [ $# -ge 3 ]; do
        server=$(wineserver_pid "$3") || fail "no wineserver for $3"
        specs+=("$1" "$2" "$server")
        shift 3
    done
    python3 - "$work" "$duration" "${specs[@]}" <<'EOF' || fail "measuring ${specs[0]} failed"
import json, os, sys, time
work, duration = sys.argv[1], float(sys.argv[2])
specs = [sys.argv[i:i + 3] for i in range(3, len(sys.argv), 3)]
def threads(pid):
    found = {}
    for tid in os.listdir(f'/proc/{pid}/task'):
        try:
            with open(f'/proc/{pid}/task/{tid}/stat') as f:
                stat = f.read()
            with open(f'/proc/{pid}/task/{tid}/schedstat') as f:
                ns = int(f.read().split()[0])
            with open(f'/proc/{pid}/task/{tid}/status') as f:
                status = dict(l.split(':', 1) for l in f if ':' in l)
        except OSError:
            continue
        name = stat[stat.index('(') + 1:stat.rindex(')')]
        found[tid] = (name, ns, int(status['voluntary_ctxt_switches']))
    return found
pids = {int(p) for _, program, server in specs for p in (program, server)}
before = {p: threads(p) for p in pids}
start = time.clock_gettime(time.CLOCK_MONOTONIC_RAW)
time.sleep(duration)
after = {p: threads(p) for p in pids}
end = time.clock_gettime(time.CLOCK_MONOTONIC_RAW)
for phase, program, server in specs:
    out = {'start_us': start * 1e6, 'end_us': end * 1e6, 'seconds': end - start}
    for key, pid in (('game', int(program)), ('server', int(server))):
        rows = []
        for tid, (name, ns, wakes) in after[pid].items():
            _, ns0, wakes0 = before[pid].get(tid, (name, 0, 0))
            rows.append({'tid': tid, 'name': name, 'cpu': (ns - ns0) / 1e9 / (end - start) * 100,
                         'wakeups': (wakes - wakes0) / (end - start)})
        out[key] = rows
    with open(f'{work}/{phase}.json', 'w') as f:
        json.dump(out, f)
EOF
    log "measured ${specs[0]} for $duration s"
}

# Ends the program with process PID through its menu (Spiel > Beenden) in its WINDOW on the display
# of the environment, and waits for it, so that it writes its log.
quit_program() {
    menu_keys s b "$1"
    wait_for "$WaitLimit" bash -c "! kill -0 $2 2>/dev/null" || fail "the program did not end after Beenden"
    wait "$2"
}

# 1. The game with the level on its command line, played, and the floor beside it at the same time
# with the same keys, each the first program in its fresh prefix; 2. the game paused.
begin_step "floor starting"
DISPLAY=$floorDisplay WINEPREFIX=$floorPrefix start_windows_program floor.log windows_floor.exe
floorPid=$startedPid
floorWindow=$(DISPLAY=$floorDisplay await_named Boden "$floorPid") || exit 1
DISPLAY=$floorDisplay x xdotool windowactivate --sync "$floorWindow" >/dev/null 2>&1
begin_step "game playing"
start_windows_program play.log tessaroll3000.exe levels/beispiel.tsl
gamePid=$startedPid
gameWindow=$(await_named "$Caption" "$gamePid") || exit 1
sleep 1
menu_keys s s "$gameWindow"
if [ "$useFollower" = yes ]; then
    "$follower" --mirror "$floorDisplay" "$gameWindow" "$((seconds + 3))" "$MenuHeight" \
        >"$work/follower.out" 2>&1 &
else
    (sleep "$((seconds + 3))" && echo "none (no follower)") >"$work/follower.out" 2>&1 &
fi
followerPid=$!
sleep 1
measure "$seconds" play "$gamePid" "$WINEPREFIX" floor "$floorPid" "$floorPrefix"
wait "$followerPid" || fail "the ball follower failed (see $work/follower.out)"
roundEnded=no
if [ -n "$(x xdotool search --onlyvisible --name '^tessaroll3000$' 2>/dev/null)" ]; then
    roundEnded=yes # the end-of-game box: three balls lost
    x xdotool key Return
    sleep 0.5
fi
DISPLAY=$floorDisplay quit_program "$floorWindow" "$floorPid"
floorPid=
begin_step "game paused"
menu_keys s p "$gameWindow"
sleep 1
measure "$restSeconds" paused "$gamePid" "$WINEPREFIX"
quit_program "$gameWindow" "$gamePid"
gamePid=

# 3. The game with no level, started again.
begin_step "game with no level"
start_windows_program idle.log tessaroll3000.exe
gamePid=$startedPid
gameWindow=$(await_named "$Caption" "$gamePid") || exit 1
sleep 2
measure "$restSeconds" idle "$gamePid" "$WINEPREFIX"
quit_program "$gameWindow" "$gamePid"

# The report.
begin_step report
python3 - "$work" "$roundEnded" "$(cat "$work/follower.out")" <<'EOF'
import json, sys
work, round_ended, key_events = sys.argv[1], sys.argv[2], sys.argv[3]
phases = {p: json.load(open(f'{work}/{p}.json')) for p in ('floor', 'idle', 'play', 'paused')}
def frames(log, phase):
    starts = [int(l) for l in open(f'{work}/{log}') if l.strip()]
    starts = [s for s in starts if phase['start_us'] <= s <= phase['end_us']]
    gaps = sorted((b - a) / 1000 for a, b in zip(starts, starts[1:]))
    return gaps
def pct(gaps, q):
    return gaps[min(len(gaps) - 1, int(q * len(gaps)))]
def cpu(phase, key):
    return sum(r['cpu'] for r in phase[key])
def wakes(phase, key):
    return sum(r['wakeups'] for r in phase[key])
floor_gaps, play_gaps = frames('floor.log', phases['floor']), frames('play.log', phases['play'])
fl, pl = phases['floor'], phases['play']
floor_total = cpu(fl, 'game') + cpu(fl, 'server')
play_total = cpu(pl, 'game') + cpu(pl, 'server')
ratio = play_total / floor_total if floor_total > 0 else float('inf')
def met(ok):
    return 'met' if ok else 'NOT met'
print(f'| figure | game | floor | goal | |')
print(f'|---|---|---|---|---|')
print(f'| CPU while playing, program + wineserver (one core) | {cpu(pl,"game"):.2f} % + {cpu(pl,"server"):.2f} % = {play_total:.2f} % '
      f'| {cpu(fl,"game"):.2f} % + {cpu(fl,"server"):.2f} % = {floor_total:.2f} % | ≤ 1.0× the floor | {ratio:.2f}×, {met(ratio <= 1.0)} |')
print(f'| wake-ups a second while playing, program / wineserver | {wakes(pl,"game"):.0f} / {wakes(pl,"server"):.0f} '
      f'| {wakes(fl,"game"):.0f} / {wakes(fl,"server"):.0f} | | |')
for name in ('idle', 'paused'):
    ph = phases[name]
    w = wakes(ph, 'game')
    label = 'no level' if name == 'idle' else 'paused'
    print(f'| {label}: CPU program + wineserver; wake-ups a second of the program\'s threads | '
          f'{cpu(ph,"game"):.3f} % + {cpu(ph,"server"):.3f} %; {w:.1f} | | no wake-ups | {met(w == 0)} |')
for label, q in (('p50', 0.5), ('p99', 0.99)):
    g, f = pct(play_gaps, q), pct(floor_gaps, q)
    goal = '15.0–15.7 ms' if q == 0.5 else ''
    print(f'| frame interval {label} | {g:.2f} ms | {f:.2f} ms | {goal} | {met(15.0 <= g <= 15.7) if q == 0.5 else ""} |')
print(f'| frame interval min | {play_gaps[0]:.2f} ms | {floor_gaps[0]:.2f} ms | never below 15 ms | {met(play_gaps[0] >= 15.0)} |')
print(f'| frame interval max | {play_gaps[-1]:.2f} ms | {floor_gaps[-1]:.2f} ms | | |')
print(f'| frames measured | {len(play_gaps) + 1} in {pl["seconds"]:.1f} s | {len(floor_gaps) + 1} in {fl["seconds"]:.1f} s | | |')
print(f'\nround ended by three lost balls during the play phase: {round_ended}; ball follower key events '
      f'(each sent to the game and to the floor): {key_events}')
print('\nThreads with any processor time or wake-ups (CPU % of one core, wake-ups a second):')
for name, ph in phases.items():
    for key in ('game', 'server'):
        rows = [r for r in ph[key] if r['cpu'] > 0 or r['wakeups'] > 0]
        shown = ', '.join(f'{r["name"]}[{r["tid"]}] {r["cpu"]:.2f} % {r["wakeups"]:.1f}/s' for r in rows)
        print(f'  {name:6} {"program" if key == "game" else "wineserver"}: {shown or "none"}')
EOF
status=$?
[ "$status" = 0 ] || fail "the report could not be made"
passed=1
