#!/usr/bin/env bash
# Whether two builds behave the same: the outputs of tessaroll-sim in all its forms
# (sim_outputs.sh), and the game window and the editor's field as the X server shows them over
# every shipped level (window_frames.sh), each made with both builds and compared file by file.
# For every grab that differs a picture of the difference is made (ImageMagick's compare: the
# differing pixels red).
#
# Usage: bench/compare_moves.sh [-j N] OLD_BUILD NEW_BUILD [OUT_DIR]
#   OLD_BUILD, NEW_BUILD  build folders with the benchmarks (-DTESSAROLL_BUILD_BENCH=ON), e.g. one
#                         of the commit before a change and one of the commit after it; both must
#                         have window_frames and editor_frames (built from this folder's bench/)
#   OUT_DIR               made afresh (default: a new folder under /tmp): old/, new/, differences/
#   -j N                  displays at once for the grabs (default 4)
# Prints "identical" and exits 0, or lists the differing files and exits 1.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=4
if [ "${1:-}" = -j ]; then
    jobs=$2
    shift 2
fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: bench/compare_moves.sh [-j N] OLD_BUILD NEW_BUILD [OUT_DIR]" >&2
    exit 2
fi
old=$1
new=$2
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-compare.XXXXXX")}
rm -rf "$out"
mkdir -p "$out/old" "$out/new" "$out/differences" || exit 2

for side in old new; do
    build=$old
    [ "$side" = new ] && build=$new
    echo "== $side: $build"
    SECONDS=0
    "$root/bench/sim_outputs.sh" "$build" "$out/$side/sim" || exit 2
    "$root/bench/window_frames.sh" -j "$jobs" "$build" "$out/$side/frames" || exit 2
    echo "   $SECONDS s"
done

differing=$(diff -rq "$out/old" "$out/new" 2>&1)
if [ -z "$differing" ]; then
    sims=$(find "$out/old/sim" -name '*.exit' | wc -l)
    grabs=$(find "$out/old/frames" -name '*.png' | wc -l)
    echo "identical: $sims runs of tessaroll-sim (stdout, stderr, exit status) and $grabs grabs ($out)"
    exit 0
fi

echo "DIFFERENT ($out):"
echo "$differing" | sed "s|$out/||g"
if command -v compare >/dev/null; then
    while IFS= read -r line; do
        # "Files OLD/x.png and NEW/x.png differ"
        [[ "$line" =~ ^Files\ (.*\.png)\ and\ (.*\.png)\ differ$ ]] || continue
        a=${BASH_REMATCH[1]}
        b=${BASH_REMATCH[2]}
        relative=${a#"$out/old/"}
        picture=$out/differences/${relative//\//_}
        pixels=$(compare -metric AE "$a" "$b" "$picture" 2>&1)
        echo "   $relative: $pixels pixels differ, see $picture"
    done <<<"$differing"
fi
exit 1
