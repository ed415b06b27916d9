#!/usr/bin/env bash
# Measures the Windows game (tessaroll3000.exe) under Wine on a private X display with openbox, side
# by side with the floor program windows_floor.exe (one square moved every 15 ms by the same kind of
# message loop): the processor time of the program's process and of its wineserver (each thread's
# time on a processor from /proc/PID/task/TID/schedstat, in nanoseconds, where utime + stime count
# whole 10 ms ticks; as a share of one core), the wake-ups of each thread (voluntary context
# switches), and the frame spacing (each frame's start, written by the program on exit when
# TESSAROLL_FRAME_LOG names a file). Phases: the game with no level for R s; the game started with
# levels/beispiel.tsl on its command line, a game started from the menu and played for N s by
# wine_ball_follower (it watches the window and presses the arrow keys, and writes down when); then
# paused for R s; then the floor for N s, with the game's key events played back at the same moments
# (wine_ball_follower --replay), so that both get the same keys. Prints the report with each goal
# beside it.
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
# The Wine server of the private prefix goes with the display.
stop_wine() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        timeout 20 wineserver -k >/dev/null 2>&1
    fi
    cleanup
}
trap stop_wine EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

require_tools Xvfb openbox xdotool xprop xwininfo wine wineboot wineserver python3
cmake --preset windows -B "$windowsBuild" >/dev/null || fail "cmake --preset windows failed"
cmake --build "$windowsBuild" -j4 --target tessaroll3000 windows_floor >/dev/null ||
    fail "the Windows programs did not build"
cmake --preset release -B "$linuxBuild" >/dev/null || fail "cmake --preset release failed"
cmake --build "$linuxBuild" -j4 --target wine_ball_follower >/dev/null || fail "wine_ball_follower did not build"
programDir=$windowsBuild/src/windows
follower=$linuxBuild/bench/wine_ball_follower

make_work_folder windows-pacing
start_display
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
begin_step "making the Wine prefix"
timeout 120 wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"

# The prefix's wineserver: the one whose environment names this prefix.
wineserver_pid() {
    local pid
    for pid in $(pgrep -x 'wineserver|wineserver64'); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# Starts PROGRAM.exe [ARGUMENT...] from the program folder (so that levels/ lies beside it), its
# frame log in $work/LOGNAME.
start_windows_program() {
    local logName=$1
    shift
    (
        cd "$programDir" || exit 1
        TESSAROLL_FRAME_LOG="Z:${work//\//\\}\\$logName" exec wine "$@"
    ) >"$work/game.log" 2>&1 &
    gamePid=$!
    log "started $1, process $gamePid"
}

# The X window whose caption is exactly NAME.
await_named() {
    local found=
    local end=$((SECONDS + WaitLimit))
    until found=$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$found" ]; do
        game_alive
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

# Measures PHASE for SECONDS: the processor time and wake-ups of every thread of the program and of
# wineserver, and the clock (CLOCK_MONOTONIC_RAW, which is what Wine's QueryPerformanceCounter
# counts) at both ends, into $work/PHASE.json.
measure() {
    local phase=$1 duration=$2 server
    server=$(wineserver_pid) || fail "no wineserver for $WINEPREFIX"
    python3 - "$gamePid" "$server" "$duration" >"$work/$phase.json" <<'EOF' || fail "measuring $phase failed"
import json, os, sys, time
game, server, duration = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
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
before = {p: threads(p) for p in (game, server)}
start = time.clock_gettime(time.CLOCK_MONOTONIC_RAW)
time.sleep(duration)
after = {p: threads(p) for p in (game, server)}
end = time.clock_gettime(time.CLOCK_MONOTONIC_RAW)
out = {'start_us': start * 1e6, 'end_us': end * 1e6, 'seconds': end - start}
for key, pid in (('game', game), ('server', server)):
    rows = []
    for tid, (name, ns, wakes) in after[pid].items():
        _, ns0, wakes0 = before[pid].get(tid, (name, 0, 0))
        rows.append({'tid': tid, 'name': name, 'cpu': (ns - ns0) / 1e9 / (end - start) * 100,
                     'wakeups': (wakes - wakes0) / (end - start)})
    out[key] = rows
json.dump(out, sys.stdout)
EOF
    log "measured $phase for $duration s"
}

# Ends the program through its menu (Spiel > Beenden) and waits for it, so that it writes its log.
quit_program() {
    menu_keys s b "$1"
    wait_for "$WaitLimit" game_gone || fail "the program did not end after Beenden"
    wait "$gamePid"
    gamePid=
}

# 1. The game with no level.
begin_step "game with no level"
start_windows_program idle.log tessaroll3000.exe
gameWindow=$(await_named "$Caption") || exit 1
sleep 2
measure idle "$restSeconds"
quit_program "$gameWindow"

# 2. The game with the level on its command line, played; 3. paused.
begin_step "game playing"
start_windows_program play.log tessaroll3000.exe levels/beispiel.tsl
gameWindow=$(await_named "$Caption") || exit 1
sleep 1
menu_keys s s "$gameWindow"
if [ "$useFollower" = yes ]; then
    "$follower" "$gameWindow" "$((seconds + 3))" "$MenuHeight" "$work/keys.txt" >"$work/follower.out" 2>&1 &
else
    (sleep "$((seconds + 3))" && echo "none (no follower)") >"$work/follower.out" 2>&1 &
fi
followerPid=$!
sleep 1
measure play "$seconds"
wait "$followerPid" || fail "the ball follower failed (see $work/follower.out)"
roundEnded=no
if [ -n "$(x xdotool search --onlyvisible --name '^tessaroll3000$' 2>/dev/null)" ]; then
    roundEnded=yes # the end-of-game box: three balls lost
    x xdotool key Return
    sleep 0.5
fi
begin_step "game paused"
menu_keys s p "$gameWindow"
sleep 1
measure paused "$restSeconds"
quit_program "$gameWindow"

# 4. The floor, with the keys the game got played back at the same moments.
begin_step "floor"
start_windows_program floor.log windows_floor.exe
floorWindow=$(await_named Boden) || exit 1
sleep 2
x xdotool windowactivate --sync "$floorWindow" >/dev/null 2>&1
if [ "$useFollower" = yes ]; then
    "$follower" --replay "$work/keys.txt" >"$work/replay.out" 2>&1 &
else
    (sleep "$((seconds + 3))" && echo "none (no follower)") >"$work/replay.out" 2>&1 &
fi
replayPid=$!
sleep 1
measure floor "$seconds"
wait "$replayPid" || fail "the key replay failed (see $work/replay.out)"
quit_program "$floorWindow"

# The report.
begin_step report
python3 - "$work" "$roundEnded" "$(cat "$work/follower.out")" "$(cat "$work/replay.out")" <<'EOF'
import json, sys
work, round_ended, key_events, replayed = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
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
print(f'\nround ended by three lost balls during the play phase: {round_ended}; ball follower key events: {key_events}; '
      f'played back to the floor program: {replayed}')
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
