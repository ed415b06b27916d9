#!/usr/bin/env bash
# tessaroll-sim.exe under Wine against the Linux tool: bench/sim_outputs.sh runs both in all their
# forms over the same inputs, named by the same relative paths, and every stdout, stderr and exit
# status must be the same byte for byte. Left out are the runs whose input Windows does not have:
# a Unix link that points at itself, and /dev/zero and /dev/stdin as key files. In their place the
# Windows tool must refuse the names Windows keeps for devices (a level "nul.tsl", keys from "CON").
#
# Usage: tests/windows_sim_test.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
#   Wine runs with the caller's WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 2 ]; then
    echo "usage: tests/windows_sim_test.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR" >&2
    exit 2
fi
linuxBuild=$1 windowsBuild=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-windows-sim.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

bash "$root/bench/sim_outputs.sh" -j 4 "$linuxBuild" "$work/linux" >/dev/null || exit 1
bash "$root/bench/sim_outputs.sh" -j 4 --wine "$windowsBuild" "$work/windows" >/dev/null || exit 1

failed=0
unixOnly='^(bad_loop-[ab]\.tsl\..*|cli\.keys-device|cli\.keys-stdin)\.(stdout|stderr|exit)$'
compared=0
skipped=0
for file in "$work"/linux/*; do
    name=$(basename "$file")
    if [[ $name =~ $unixOnly ]]; then
        skipped=$((skipped + 1))
        continue
    fi
    compared=$((compared + 1))
    if ! cmp -s "$file" "$work/windows/$name"; then
        echo "differs: $name" >&2
        diff "$file" "$work/windows/$name" | head -5 >&2
        failed=1
    fi
done
if [ "$compared" -eq 0 ] || [ "$(ls "$work/windows" | wc -l)" != "$(ls "$work/linux" | wc -l)" ]; then
    echo "windows_sim_test.sh: the two builds did not make the same runs" >&2
    failed=1
fi

# The names Windows keeps for devices: refused as an unreadable level or key file is.
sim=$(cd "$windowsBuild" && pwd)/src/sim/tessaroll-sim.exe
unreadableExit=$(cat "$work/linux/bad_folder.tsl.level.exit")
reason="the name is reserved for a device on Windows (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9)"
expect() {
    local expectedExit=$1 expectedError=$2
    shift 2
    local error status
    error=$(cd "$root/levels" && "${SIM_RUNNER:-wine}" "$sim" "$@" 2>&1 >/dev/null)
    status=$?
    if [ "$status" != "$expectedExit" ] || [ "$error" != "$expectedError" ]; then
        echo "tessaroll-sim.exe $*: exit $status (expected $expectedExit), said: $error" >&2
        failed=1
    fi
}
for name in nul.tsl NUL com1.tsl LPT1 aux.txt; do
    expect "$unreadableExit" "tessaroll-sim: cannot read level file '$name': $reason" level "$name"
done
keysExit=$(cat "$work/linux/cli.keys-missing.exit")
for name in CON nul.txt; do
    expect "$keysExit" "tessaroll-sim: cannot read key file '$name': $reason" \
        run 01-erste-schritte.tsl --keys "$name" --frames 3
done

echo "windows_sim_test.sh: $compared outputs compared, $skipped left out (inputs only Unix has)"
exit "$failed"
