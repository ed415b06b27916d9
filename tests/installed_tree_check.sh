#!/usr/bin/env bash
# Checks an installed tree of the game: every file where a desktop and a player look for it, the
# program with its sounds in its private folder, the link to it, the levels, the desktop entry, the
# icons, the AppStream metadata and the manual pages; the desktop entry and the metadata must pass
# their validators.
#
#   installed_tree_check.sh PREFIX GAMEDIR SOURCE VERSION
#
# PREFIX is the installed prefix (e.g. ROOT/usr), GAMEDIR the folder below it with the link to the
# game (bin for cmake --install, games in the Debian package), SOURCE the source tree (for the list
# of levels), VERSION the project's version. Prints every failed check; exit 1 when there was one.
set -uo pipefail

prefix=${1:?usage: installed_tree_check.sh PREFIX GAMEDIR SOURCE VERSION}
gameDir=${2:?}
source=${3:?}
version=${4:?}
readonly appId=example.tessaroll.Tessaroll3000
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# The program, its sounds and the link to it.
program=$prefix/lib/tessaroll3000/tessaroll3000
link=$prefix/$gameDir/tessaroll3000
if [ -f "$program" ] && [ -x "$program" ] && [ ! -L "$program" ]; then
    ok "program in lib/tessaroll3000"
else
    fail "no executable program file at $program"
fi
if [ -L "$link" ]; then
    target=$(readlink "$link")
    [ "$target" = ../lib/tessaroll3000/tessaroll3000 ] || fail "$gameDir/tessaroll3000 points at $target, not relatively at ../lib/tessaroll3000/tessaroll3000"
    [ "$(readlink -f "$link")" = "$(readlink -f "$program")" ] || fail "$gameDir/tessaroll3000 does not lead to $program"
    ok "$gameDir/tessaroll3000 -> $target"
else
    fail "$gameDir/tessaroll3000 is not a symbolic link"
fi
for sound in chop.wav button.wav; do
    if cmp -s "$source/assets/$sound" "$(dirname "$(readlink -f "$link")")/$sound"; then
        ok "$sound beside the program file"
    else
        fail "$sound is not beside the program file the link leads to"
    fi
done
[ -x "$prefix/bin/tessaroll-sim" ] && [ ! -L "$prefix/bin/tessaroll-sim" ] || fail "no program bin/tessaroll-sim"

# The levels: every one of the source tree, byte for byte; the tool reads them.
levels=$prefix/share/tessaroll3000/levels
count=0
for level in "$source"/levels/*.tsl; do
    [ -e "$level" ] || continue
    count=$((count + 1))
    cmp -s "$level" "$levels/$(basename "$level")" || fail "level $(basename "$level") is missing or differs"
done
[ "$count" -gt 0 ] || fail "the source tree has no levels to compare"
installed=$(find "$levels" -maxdepth 1 -name '*.tsl' 2>/dev/null | wc -l)
[ "$installed" = "$count" ] || fail "$installed levels installed, $count in the source tree"
first=$(find "$levels" -maxdepth 1 -name '*.tsl' 2>/dev/null | sort | head -n 1)
if [ -n "$first" ] && "$prefix/bin/tessaroll-sim" level "$first" | grep -q '"bricks"'; then
    ok "$installed levels; tessaroll-sim reads $(basename "$first")"
else
    fail "the installed tessaroll-sim does not read the installed level ${first:-(none)}"
fi

# The desktop entry: valid, starting the command in GAMEDIR, with an icon that is installed.
desktop=$prefix/share/applications/$appId.desktop
if [ -f "$desktop" ]; then
    if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
        ok "desktop-file-validate: no remarks"
    else
        fail "desktop-file-validate: $out"
    fi
    entry() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(entry Exec)" = tessaroll3000 ] || fail "Exec is \"$(entry Exec)\""
    [ "$(entry 'Categories')" = "Game;ArcadeGame;" ] || fail "Categories is \"$(entry Categories)\""
    [ -n "$(entry 'Comment\[de\]')" ] && [ -n "$(entry Comment)" ] || fail "no English and German comment"
    icon=$(entry Icon)
else
    fail "no desktop entry $desktop"
    icon=
fi
for size in 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ -n "$icon" ] && [ -f "$png" ] && [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ]; then
        ok "icon $icon ${size}x${size}"
    else
        fail "no ${size}x${size} picture at $png"
    fi
done

# The AppStream metadata: valid, for this desktop entry and this version.
metainfo=$prefix/share/metainfo/$appId.metainfo.xml
if [ -f "$metainfo" ]; then
    if out=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -E -q '^ *[EW]:' <<<"$out"; then
        ok "appstreamcli validate: passed without errors or warnings"
    else
        fail "appstreamcli validate: $out"
    fi
    if out=$(appstreamcli validate-tree --no-net "$(dirname "$prefix")/$(basename "$prefix")" 2>&1) &&
        ! grep -E -q '^ *[EW]:' <<<"$out"; then
        ok "appstreamcli validate-tree: passed"
    else
        fail "appstreamcli validate-tree: $out"
    fi
    grep -q "<launchable type=\"desktop-id\">$appId.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch $appId.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
else
    fail "no AppStream metadata $metainfo"
fi

# The manual pages, compressed, rendering without complaints.
for page in man6/tessaroll3000.6.gz man1/tessaroll-sim.1.gz; do
    file=$prefix/share/man/$page
    if [ -f "$file" ] && gzip -t "$file" 2>/dev/null &&
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) &&
        [ -z "$warnings" ]; then
        ok "manual page $page"
    else
        fail "manual page $file missing, not gzip or with warnings: ${warnings:-}"
    fi
done

[ "$failures" = 0 ] || { echo "$failures checks failed" >&2; exit 1; }
echo "all checks passed"
