#!/usr/bin/env bash
# tessaroll3000.exe --help and --version under Wine against the Linux game: with the standard output
# a file, a pipe or a full device, its stdout, stderr and exit status must be the Linux game's byte
# for byte, less the help's closing lines on Qt's own options, which the Windows game has not; and
# it answers at once, before any window (no display is given to either).
#
# Usage: tests/windows_information_test.sh LINUX_GAME WINDOWS_GAME
#   Wine runs with the caller's WINEPREFIX and WINEDLLOVERRIDES, and WINEDEBUG=-all: Wine's own
#   messages would stand in the game's stderr. Exits 77 (skipped) when there is no Linux game to
#   compare with.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: tests/windows_information_test.sh LINUX_GAME WINDOWS_GAME" >&2
    exit 2
fi
linuxGame=$1 windowsGame=$2
wine=${WINE:-wine}
if [ ! -x "$linuxGame" ]; then
    echo "windows_information_test.sh: no Linux game at $linuxGame to compare with (build the release tree)" >&2
    exit 77
fi
[ -f "$windowsGame" ] || { echo "windows_information_test.sh: no Windows game at $windowsGame" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-windows-information.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all

# Runs the game (PROGRAM...) with ARGUMENTS, its stdout going to SINK (file, pipe or full), into
# files named PREFIX.stdout, PREFIX.stderr and PREFIX.exit.
run() {
    local prefix=$1 sink=$2 arguments=$3
    shift 3
    local -a command=("$@")
    local status
    # shellcheck disable=SC2086  # the arguments split at blanks, as a table row
    case $sink in
        file)
            timeout 30 "${command[@]}" $arguments >"$prefix.stdout" 2>"$prefix.stderr"
            status=$?
            ;;
        pipe)
            timeout 30 "${command[@]}" $arguments 2>"$prefix.stderr" | cat >"$prefix.stdout"
            status=${PIPESTATUS[0]}
            ;;
        full)
            timeout 30 "${command[@]}" $arguments >/dev/full 2>"$prefix.stderr"
            status=$?
            : >"$prefix.stdout"
            ;;
    esac
    echo "$status" >"$prefix.exit"
}

failed=0
compared=0
# stdout  arguments
cases='file --help
file --version
pipe --help
pipe --version
file --version --help
file --help --version
file level.tsl --help
file --help -- level.tsl
full --help
full --version'
while read -r sink arguments; do
    compared=$((compared + 1))
    run "$work/linux" "$sink" "$arguments" "$linuxGame"
    run "$work/windows" "$sink" "$arguments" "$wine" "$windowsGame"
    # The Linux help ends in an empty line and the line on Qt's options; the Windows one has neither.
    if grep -q '^Qts eigene Optionen' "$work/linux.stdout"; then
        head -n -2 "$work/linux.stdout" >"$work/linux.trimmed" && mv "$work/linux.trimmed" "$work/linux.stdout"
    fi
    for part in stdout stderr exit; do
        if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
            echo "tessaroll3000.exe $arguments (stdout to $sink): its $part differs from the Linux game's:" >&2
            diff "$work/linux.$part" "$work/windows.$part" | head -8 >&2
            failed=1
        fi
    done
    # The Linux game must itself have answered: an empty answer on both sides proves nothing.
    if [ "$sink" = full ]; then
        [ "$(cat "$work/linux.exit")" = 1 ] && [ -s "$work/linux.stderr" ] ||
            { echo "the Linux game did not refuse a full stdout for $arguments" >&2; failed=1; }
    else
        [ "$(cat "$work/linux.exit")" = 0 ] && [ -s "$work/linux.stdout" ] ||
            { echo "the Linux game gave no answer to $arguments" >&2; failed=1; }
    fi
done <<<"$cases"

echo "windows_information_test.sh: $compared command lines compared"
exit "$failed"
