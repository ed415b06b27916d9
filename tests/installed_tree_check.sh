#!/usr/bin/env bash
# Checks an installed tree of the game: every file where a desktop and a player look for it, the
# program with its sounds in its private folder, the link to it, the levels, the desktop entries, the
# icons, the AppStream metadata, the type of the level files and the manual pages; the desktop entries
# and the metadata must pass their validators, and a desktop must know a level file by the installed
# type.
#
#   installed_tree_check.sh PREFIX GAMEDIR SOURCE VERSION EDITOR [PLACE]
#
# PREFIX is the installed prefix (e.g. ROOT/usr), GAMEDIR the folder below it with the link to the
# game (bin for cmake --install, games in the Debian package), SOURCE the source tree (for the list
# of levels), VERSION the project's version. EDITOR is "editor" when the tree was built with the
# level editor (its program, desktop entry, icons, metadata and manual page must then be there as
# well) and "no-editor" when not (then none of them may be). PLACE is where the tree is meant to lie
# (/usr for an unpacked package; default PREFIX): the desktop entry names the game's command there.
# Prints every failed check; exit 1 when there was one.
set -uo pipefail

prefix=${1:?usage: installed_tree_check.sh PREFIX GAMEDIR SOURCE VERSION editor|no-editor}
gameDir=${2:?}
source=${3:?}
version=${4:?}
editor=${5:?}
place=${6:-$prefix}
case $editor in
editor | no-editor) ;;
*) echo "EDITOR is \"$editor\", not editor or no-editor" >&2; exit 2 ;;
esac
readonly appId=example.tessaroll.Tessaroll3000
readonly editorId=${appId}Editor
readonly levelType=application/x-tessaroll3000-level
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

# The sizes of the desktop's icon theme that both programs' icons come in.
readonly iconSizes=(16 22 24 32 48 64 128 256)

# A desktop entry: valid, starting COMMAND (a name on the search path, or a full path in PLACE) with
# the file it is given, offered for level files, with an icon that is installed in every size, and
# naming the X11 window class of COMMAND's windows (the display test compares it with the real
# windows').
check_entry() {
    local id=$1 command=$2 wmClass=$3 desktop=$prefix/share/applications/$1.desktop out icon size png
    if [ ! -f "$desktop" ]; then
        fail "no desktop entry $desktop"
        return
    fi
    if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
        ok "desktop-file-validate $id.desktop: no remarks"
    else
        fail "desktop-file-validate $id.desktop: $out"
    fi
    entry() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(entry Exec)" = "$command %f" ] || fail "Exec of $id.desktop is \"$(entry Exec)\", not \"$command %f\""
    case $command in
    /*) [ -x "$prefix${command#"$place"}" ] || fail "the command $command of $id.desktop is not in the tree" ;;
    esac
    [ "$(entry 'Categories')" = "Game;ArcadeGame;" ] || fail "Categories of $id.desktop is \"$(entry Categories)\""
    [ "$(entry MimeType)" = "$levelType;" ] || fail "MimeType of $id.desktop is \"$(entry MimeType)\""
    [ -n "$(entry 'Comment\[de\]')" ] && [ -n "$(entry Comment)" ] || fail "$id.desktop has no English and German comment"
    [ -n "$(entry 'Name\[de\]')" ] || [ "$id" = "$appId" ] || fail "$id.desktop has no German name"
    [ "$(entry StartupWMClass)" = "$wmClass" ] ||
        fail "StartupWMClass of $id.desktop is \"$(entry StartupWMClass)\", not the windows' class $wmClass"
    icon=$(entry Icon)
    [ "$icon" = "$id" ] || fail "the icon of $id.desktop is \"$icon\", not the application id"
    for size in "${iconSizes[@]}"; do
        png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
        if [ -n "$icon" ] && [ -f "$png" ] && [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ]; then
            ok "icon $icon ${size}x${size}"
        else
            fail "no ${size}x${size} picture at $png"
        fi
    done
}

# AppStream metadata: valid, for its desktop entry, the program and this version.
check_metainfo() {
    local id=$1 command=$2 metainfo=$prefix/share/metainfo/$1.metainfo.xml out
    if [ ! -f "$metainfo" ]; then
        fail "no AppStream metadata $metainfo"
        return
    fi
    if out=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -E -q '^ *[EW]:' <<<"$out"; then
        ok "appstreamcli validate $id: passed without errors or warnings"
    else
        fail "appstreamcli validate $id: $out"
    fi
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metadata $id does not launch $id.desktop"
    grep -q "<binary>$command</binary>" "$metainfo" || fail "the metadata $id does not provide $command"
    grep -q "<mediatype>$levelType</mediatype>" "$metainfo" || fail "the metadata $id does not name the level type"
    grep -q "<project_license>LicenseRef-proprietary</project_license>" "$metainfo" &&
        grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo" ||
        fail "the metadata $id has other licences than the game's"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata $id has no release $version"
}

check_entry "$appId" "$place/$gameDir/tessaroll3000" tessaroll3000
check_metainfo "$appId" tessaroll3000
editorProgram=$prefix/bin/tessaroll3000-editor
if [ "$editor" = editor ]; then
    [ -f "$editorProgram" ] && [ -x "$editorProgram" ] || fail "no program bin/tessaroll3000-editor"
    check_entry "$editorId" tessaroll3000-editor tessaroll3000-editor
    check_metainfo "$editorId" tessaroll3000-editor
    # The editor's icon is a picture of its own in every size, not the game's.
    same=()
    for size in "${iconSizes[@]}"; do
        cmp -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$appId.png" \
            "$prefix/share/icons/hicolor/${size}x${size}/apps/$editorId.png" && same+=("$size")
    done
    [ ${#same[@]} = 0 ] || fail "the editor's icon is the game's in the sizes ${same[*]}"
else
    # A tree without the editor offers none of its files.
    leftovers=$(find "$prefix" -name '*tessaroll3000-editor*' -o -name "$editorId.*" 2>/dev/null)
    [ -z "$leftovers" ] || fail "files of the editor in a tree without it: $leftovers"
fi
if out=$(appstreamcli validate-tree --no-net "$(dirname "$prefix")/$(basename "$prefix")" 2>&1) &&
    ! grep -E -q '^ *[EW]:' <<<"$out"; then
    ok "appstreamcli validate-tree: passed"
else
    fail "appstreamcli validate-tree: $out"
fi

# The type of the level files: a MIME database made from the installed description alone (as a
# desktop's update-mime-database makes it, but with no other description that could answer instead)
# must take it without complaint, and know a shipped level by it.
mimeXml=$prefix/share/mime/packages/$appId.xml
if [ -f "$mimeXml" ]; then
    mimeScratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-mime.XXXXXX")
    mkdir -p "$mimeScratch/share/mime/packages" "$mimeScratch/home"
    cp "$mimeXml" "$mimeScratch/share/mime/packages/"
    export XDG_DATA_HOME=$mimeScratch/home XDG_DATA_DIRS=$mimeScratch/share
    if out=$(update-mime-database "$mimeScratch/share/mime" 2>&1) && [ -z "$out" ]; then
        ok "update-mime-database: no remarks"
    else
        fail "update-mime-database on $mimeXml: $out"
    fi
    level=$(find "$prefix/share/tessaroll3000/levels" -maxdepth 1 -name '*.tsl' 2>/dev/null | sort | head -n 1)
    seen=$(gio info -a standard::content-type "$level" 2>&1 | sed -n 's/^ *standard::content-type: //p')
    if [ -n "$level" ] && [ "$seen" = "$levelType" ]; then
        ok "$(basename "$level") is $levelType"
    else
        fail "the level ${level:-(none)} is \"$seen\", not $levelType, with the installed type"
    fi
    # What opens a level file on a system with only these files: the installed desktop entries, the
    # cache of their types that the system's trigger makes with update-desktop-database, no user's
    # choice (empty configuration folders) and no desktop of its own (xdg-utils' generic way). The
    # game must open it, in xdg-mime's way and in GLib's (file managers, gio open); the editor must be
    # offered as well ("Öffnen mit"). GLib offers only entries whose program is in the search path.
    mkdir -p "$mimeScratch/share/applications" "$mimeScratch/config"
    # The entries as they read once the tree lies in PLACE: here their full paths lead into PREFIX.
    for desktop in "$prefix"/share/applications/*.desktop; do
        sed "s|^Exec=$place/|Exec=$prefix/|" "$desktop" >"$mimeScratch/share/applications/$(basename "$desktop")"
    done
    update-desktop-database "$mimeScratch/share/applications"
    if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
        chooser=(env -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DESKTOP_SESSION
                 XDG_CURRENT_DESKTOP=X-Generic DBUS_SESSION_BUS_ADDRESS=disabled:
                 XDG_CONFIG_HOME="$mimeScratch/config" XDG_CONFIG_DIRS="$mimeScratch/config"
                 PATH="$prefix/$gameDir:$prefix/bin:$PATH")
        default=$("${chooser[@]}" xdg-mime query default "$levelType" 2>&1)
        [ "$default" = "$appId.desktop" ] || fail "xdg-mime names \"$default\" for $levelType, not $appId.desktop"
        offers=$("${chooser[@]}" gio mime "$levelType" 2>&1)
        grep -q "^Default application for .$levelType.: $appId.desktop$" <<<"$offers" ||
            fail "gio does not open $levelType with $appId.desktop: $offers"
        if [ "$editor" = editor ]; then
            # The applications registered for the type, and so offered under "Öffnen mit".
            sed -n '/^Registered applications:/,/^[^\t]/p' <<<"$offers" | grep -q "^.$editorId.desktop$" ||
                fail "gio does not offer $editorId.desktop for $levelType: $offers"
        fi
        ok "a level file opens with $default (xdg-mime, gio)"
    else
        fail "no xdg-mime or gio (scripts/install-deps test installs xdg-utils and libglib2.0-bin)"
    fi
    unset XDG_DATA_HOME XDG_DATA_DIRS
    grep -q "<comment xml:lang=\"de\">Tessaroll-3000-Level</comment>" "$mimeXml" ||
        fail "the level type has no German comment"
    rm -rf "$mimeScratch"
else
    fail "no description of the level type at $mimeXml"
fi

# The manual pages: in English where man looks first, in German where man -L de finds them, each
# compressed and rendering without complaints.
manDir=$prefix/share/man
pages=(man6/tessaroll3000.6 man1/tessaroll-sim.1)
[ "$editor" = no-editor ] || pages+=(man6/tessaroll3000-editor.6)
for page in "${pages[@]}"; do
    for file in "$manDir/$page.gz" "$manDir/de/$page.gz"; do
        if [ -f "$file" ] && gzip -t "$file" 2>/dev/null &&
            warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) &&
            [ -z "$warnings" ]; then
            ok "manual page ${file#"$manDir/"}"
        else
            fail "manual page $file missing, not gzip or with warnings: ${warnings:-}"
        fi
    done
    name=$(basename "$page" | sed 's/\.[0-9]$//')
    [ "$(MANPATH=$manDir LC_ALL=C.UTF-8 man -w "$name" 2>&1)" = "$manDir/$page.gz" ] ||
        fail "man $name does not show $manDir/$page.gz"
    [ "$(MANPATH=$manDir LC_ALL=C.UTF-8 man -L de -w "$name" 2>&1)" = "$manDir/de/$page.gz" ] ||
        fail "man -L de $name does not show $manDir/de/$page.gz"
done

# German pages are hyphenated as German, not with groff's English patterns, which break "spei-chern"
# as "spe-ichern" and "zwi-schen" as "zwis-chen": German never divides ch, ck, sch or the vowel pairs
# ei, ie, au, eu, äu. Every line break that ends in a hyphen, at every width from 40 to 80 columns,
# as man -L de shows the page (man-db takes the language from the folder) and as the page's text
# alone sets it (the page names its patterns, for a viewer that does not know the folder).
word_divisions() {
    awk '{ if (left != "") { print left "|" $1; left = "" } if ($NF ~ /‐$/) { left = $NF; sub(/‐$/, "", left) } }'
}
for page in "${pages[@]}"; do
    name=$(basename "$page" | sed 's/\.[0-9]$//')
    breaks=$(for width in $(seq 40 80); do
        MANPATH=$manDir LC_ALL=C.UTF-8 MANWIDTH=$width man -L de -E UTF-8 "$name" 2>/dev/null | word_divisions
        zcat "$manDir/de/$page.gz" | LC_ALL=C.UTF-8 MANWIDTH=$width man -E UTF-8 -l - 2>/dev/null | word_divisions
    done | sort -u)
    wrong=$(grep -E -i 'c\|h|c\|k|s\|ch|sc\|h|e\|i|i\|e|a\|u|e\|u|ä\|u' <<<"$breaks" | tr '\n' ' ')
    if [ -z "$breaks" ]; then
        fail "man -L de $name hyphenates no word at any width from 40 to 80"
    elif [ -n "$wrong" ]; then
        fail "man -L de $name divides words where German does not: $wrong"
    else
        ok "man -L de $name: $(grep -c . <<<"$breaks") word divisions, all German"
    fi
done

# The index of the pages as mandb makes it (in a scratch cache, for these pages alone): apropos
# finds the game by its kind, and the tool's page points to the editor's.
manScratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-man.XXXXXX")
printf 'MANDATORY_MANPATH %s\nMANDB_MAP %s %s\n' "$manDir" "$manDir" "$manScratch" >"$manScratch/man.conf"
if out=$(LC_ALL=C.UTF-8 mandb -q -C "$manScratch/man.conf" 2>&1) && [ -z "$out" ]; then
    found=$(LC_ALL=C.UTF-8 apropos -C "$manScratch/man.conf" breakout 2>&1)
    if grep -q '^tessaroll3000 (6) *- ' <<<"$found"; then
        ok "apropos breakout: $found"
    else
        fail "apropos breakout does not find tessaroll3000(6): $found"
    fi
else
    fail "mandb on the installed pages: $out"
fi
rm -rf "$manScratch"
if [ "$editor" = editor ]; then
    for language in en de; do
        seeAlso=$(MANPATH=$manDir LC_ALL=C.UTF-8 MANWIDTH=200 man -L "$language" tessaroll-sim 2>/dev/null |
            sed -n '/^\(SEE ALSO\|SIEHE AUCH\)/,/^[^ ]/p')
        grep -q 'tessaroll3000-editor(6)' <<<"$seeAlso" ||
            fail "tessaroll-sim(1) ($language) does not name tessaroll3000-editor(6) under SEE ALSO: $seeAlso"
    done
fi

[ "$failures" = 0 ] || { echo "$failures checks failed" >&2; exit 1; }
echo "all checks passed"
