#!/usr/bin/env bash
# Runs the tessaroll-sim of one build in all its forms and keeps what each run printed and its exit
# status, so that two builds can be compared with diff -r: every command (level, check, run), the
# run with and without a trace, from key files and with the autopilot, against each opponent, with
# frame limits and outer sizes, and the refused command lines; over every level in levels/, every
# file in tests/fixtures/ and a few bad files made here (empty, not a level, a folder, missing,
# too large, a loop of links).
#
# Usage: bench/sim_outputs.sh [-j N] [--wine] BUILD_DIR OUT_DIR
#   OUT_DIR is made afresh and holds three files per run: NAME.stdout, NAME.stderr, NAME.exit
#   -j N    runs at once (default 8)
#   --wine  BUILD_DIR is a Windows tree: its tessaroll-sim.exe runs under wine (the caller's
#           WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES). SIM_RUNNER names another program to run it.
# The inputs are copied to a scratch folder and named relative to it, so that the messages name
# the same paths whichever checkout or build folder the tool comes from.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
self=$root/bench/$(basename "$0")

# One run, called by xargs: CASES/NAME holds the arguments one per line; NAME.stdin (optional) what
# goes to stdin, NAME.stdout-to (optional) where stdout goes instead of the output file.
if [ "${1:-}" = --run-case ]; then
    sim=$2 cases=$3 out=$4 name=$5
    mapfile -t args <"$cases/$name"
    stdin=/dev/null
    [ -e "$cases/$name.stdin" ] && stdin=$cases/$name.stdin
    stdout=$out/$name.stdout
    if [ -e "$cases/$name.stdout-to" ]; then
        stdout=$(cat "$cases/$name.stdout-to")
        : >"$out/$name.stdout"
    fi
    cd "$cases/../inputs" || exit 1
    for attempt in 1 2 3; do
        timeout 120 ${SIM_RUNNER:+"$SIM_RUNNER"} "$sim" "${args[@]}" <"$stdin" >"$stdout" 2>"$out/$name.stderr"
        status=$?
        # Under Wine a program now and then does not start at all: it ends at once with status 1 and
        # not a byte on either stream, which the tool never does (each of its runs says something).
        # Such a run is made again, and said so.
        if [ -z "${SIM_RUNNER:-}" ] || [ "$status" = 0 ] || [ -s "$out/$name.stdout" ] ||
            [ -s "$out/$name.stderr" ] || [ "$attempt" = 3 ]; then
            break
        fi
        echo "sim_outputs.sh: $name: no output at all and status $status under $SIM_RUNNER; run again" >&2
    done
    echo "$status" >"$out/$name.exit"
    exit 0
fi

jobs=8
if [ "${1:-}" = -j ]; then
    jobs=$2
    shift 2
fi
program=tessaroll-sim
if [ "${1:-}" = --wine ]; then
    export SIM_RUNNER=${SIM_RUNNER:-wine}
    program=tessaroll-sim.exe
    shift
fi
if [ $# -ne 2 ]; then
    echo "usage: bench/sim_outputs.sh [-j N] [--wine] BUILD_DIR OUT_DIR" >&2
    exit 2
fi
sim=$(cd "$1" && pwd)/src/sim/$program
[ -x "$sim" ] || { echo "sim_outputs.sh: $sim is missing" >&2; exit 2; }
out=$2
rm -rf "$out"
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-sim-outputs.XXXXXX") || exit 2
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cases=$work/cases
inputs=$work/inputs
mkdir -p "$cases" "$inputs/levels" "$inputs/fixtures" "$inputs/bad" "$inputs/keys"

cp "$root"/levels/*.tsl "$inputs/levels/"
cp "$root"/tests/fixtures/* "$inputs/fixtures/"

# Bad level files.
: >"$inputs/bad/empty.tsl"
printf 'Dies ist keine Level-Datei.\n[Irgendwas]\nx=1\n' >"$inputs/bad/not-a-level.tsl"
printf '\xff\xfe\x00\x01binary\x00\x00[Config\n' >"$inputs/bad/binary.tsl"
mkdir "$inputs/bad/folder.tsl"
head -c 4194305 /dev/zero | tr '\0' ';' >"$inputs/bad/too-large.tsl"
ln -s loop-b.tsl "$inputs/bad/loop-a.tsl"
ln -s loop-a.tsl "$inputs/bad/loop-b.tsl"
printf '[Config]\nMultiplayer=1\n' >"$inputs/bad/multi-no-bricks.tsl"
printf '[Config]\nMultiplayer=0\n[3_4]\nvisible=1\ntyp=99\nleft=10\ntop=10\nright=5\nbottom=5\n' >"$inputs/bad/odd-brick.tsl"

# Key files: every key, in a fixed pattern over 1500 frames; one with a word that is no key; and
# one made only of keypad keys.
awk 'BEGIN {
    split("left right up down kp4 kp6 kp8 kp2", k, " ");
    for (f = 1; f <= 1500; ++f) {
        line = "";
        if (f % 97 < 30) line = line " left"; else if (f % 97 < 60) line = line " right";
        if (f % 211 < 4) line = line " up"; else if (f % 173 < 5) line = line " down";
        if (f % 89 < 25) line = line " kp4"; else if (f % 89 < 55) line = line " kp6";
        if (f % 199 < 3) line = line " kp8"; else if (f % 157 < 4) line = line " kp2";
        if (f % 50 == 0) line = line "\t";
        print substr(line, 2);
    }
}' >"$inputs/keys/all.txt"
printf 'left\nright\r\n\n left  up\nspringen\n' >"$inputs/keys/bad-word.txt"
printf 'kp4\nkp4\nkp6 kp8\n' >"$inputs/keys/keypad.txt"

count=0
# add NAME ARG...: one run.
add() {
    local name=$1
    shift
    : >"$cases/$name"
    [ $# -eq 0 ] || printf '%s\n' "$@" >"$cases/$name"
    count=$((count + 1))
}

files=()
for f in "$inputs"/levels/*.tsl "$inputs"/fixtures/* "$inputs"/bad/*; do
    files+=("${f#"$inputs"/}")
done
files+=(bad/missing.tsl bad/empty.tsl/below)

for f in "${files[@]}"; do
    id=${f//\//_}
    add "$id.level" level "$f"
    add "$id.check" check "$f"
    add "$id.run" run "$f"
    add "$id.run-frames-0" run "$f" --frames 0
    add "$id.run-frames-1-trace" run "$f" --frames 1 --trace
    for opponent in none human computer; do
        add "$id.run-$opponent-keys-trace" run "$f" --opponent "$opponent" --keys keys/all.txt --frames 1200 --trace
        add "$id.run-$opponent-keys" run "$f" --opponent "$opponent" --keys keys/all.txt
        add "$id.run-$opponent-autopilot" run "$f" --opponent "$opponent" --autopilot
        add "$id.run-$opponent-autopilot-trace" run "$f" --opponent "$opponent" --autopilot --frames 1200 --trace
    done
    add "$id.run-human-keypad-trace" run "$f" --opponent human --keys keys/keypad.txt --frames 10 --trace
    add "$id.run-outer-wayland" run "$f" --opponent computer --autopilot --outer 771,612
    add "$id.run-outer-small-trace" run "$f" --keys keys/all.txt --outer 765,540 --frames 200 --trace
    add "$id.run-outer-negative" run "$f" --outer -5,-5 --frames 50
done

# The command line itself, and the errors of the key file and the output.
l=levels/beispiel.tsl
add cli.none
add cli.help --help
add cli.version --version
add cli.level-help level --help
add cli.check-help check --help
add cli.run-help run --help
add cli.unknown-command spielen "$l"
add cli.level-no-file level
add cli.check-two-files check "$l" "$l"
add cli.dash-file level -- -x.tsl
add cli.unknown-option run "$l" --turbo
add cli.opponent-alien run "$l" --opponent alien
add cli.autopilot-with-keys run "$l" --autopilot --keys keys/all.txt
add cli.keys-empty run "$l" --keys ""
add cli.keys-missing run "$l" --keys keys/none.txt
add cli.keys-folder run "$l" --keys keys
add cli.keys-device run "$l" --keys /dev/zero --frames 3
add cli.keys-bad-word run "$l" --keys keys/bad-word.txt
add cli.keys-stdin run "$l" --keys /dev/stdin --frames 40 --trace
cp "$inputs/keys/all.txt" "$cases/cli.keys-stdin.stdin"
for frames in zehn -1 +5 0x10 1e3 " 5" "" 010 9223372036854775807 9223372036854775808 \
    100000000000000000000000000; do
    add "cli.frames-[$frames]" run fixtures/sim_one_brick.tsl --frames "$frames"
done
for outer in 771 771,60x 99999999999,5 ,5 "765, 579" 0,0; do
    add "cli.outer-[$outer]" run fixtures/sim_one_brick.tsl --outer "$outer" --frames 40
done
for args in "level $l" "check fixtures/sim_faulty.tsl" "run $l" "run fixtures/sim_far_brick.tsl --trace" \
    "--version" "--help"; do
    name="cli.full-disk-[${args// /_}]"
    read -ra split <<<"$args"
    add "${name//\//_}" "${split[@]}"
    echo /dev/full >"$cases/${name//\//_}.stdout-to"
done

cd "$work" || exit 1
find "$cases" -maxdepth 1 -type f ! -name '*.stdin' ! -name '*.stdout-to' -printf '%f\0' |
    xargs -0 -P "$jobs" -n 1 bash "$self" --run-case "$sim" "$cases" "$out"
runs=$(find "$out" -name '*.exit' | wc -l)
echo "sim_outputs.sh: $runs runs of $sim in $out"
[ "$runs" = "$count" ] || { echo "sim_outputs.sh: $count runs were planned" >&2; exit 1; }
