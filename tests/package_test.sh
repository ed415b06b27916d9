#!/usr/bin/env bash
# The installation and the Debian package, step by step; each step is one test.
#
#   package_test.sh install SOURCE BUILD VERSION EDITOR
#                                                  cmake --install of the build tree BUILD into a
#                                                  scratch prefix, then the installed tree is checked
#   package_test.sh build SOURCE WORK              makes the package in WORK/tree with scripts/package,
#                                                  the recipe the README gives (an optimised tree with
#                                                  Debian's build flags, prefix /usr)
#   package_test.sh contents SOURCE WORK VERSION EDITOR
#                                                  unpacks the package into a scratch root and checks
#                                                  its fields, its programs' hardening, that they name
#                                                  no folder of the build, and the installed tree
#   package_test.sh lintian WORK                   lintian --pedantic: no tag but the known ones
#
# VERSION is the package's (project version and Debian revision, e.g. 1.0.0-1). EDITOR is "editor"
# when the trees build the level editor, "no-editor" when they do not.
# The package is built from a tree of its own: the tests' tree may be built with the sanitizers,
# whose programs need the sanitizer run-time. WORK persists, so later runs only rebuild what changed.
set -euo pipefail

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir

step=${1:?usage: package_test.sh install|build|contents|lintian ...}
shift

scratch=
trap '[ -z "$scratch" ] || rm -rf "$scratch"' EXIT

the_package() {
    local found
    found=$(find "$1/tree" -maxdepth 1 -name 'tessaroll3000_*_amd64.deb' | sort | tail -n 1)
    [ -n "$found" ] || { echo "no package in $1/tree: did the step \"build\" run?" >&2; exit 1; }
    echo "$found"
}

# Debian's hardening in the program file ELF (named NAME in messages): the stack protector, a
# position-independent program, and the relocations read-only after they were all bound at the
# start (relro and now).
check_hardening() {
    local elf=$1 name=$2 bad=() symbols
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -E -q ' __stack_chk_fail(@|$)' <<<"$symbols" || bad+=("no stack protector (__stack_chk_fail)")
    grep -q 'Type: *DYN' <<<"$(readelf -h "$elf")" || bad+=("not position-independent")
    grep -q 'GNU_RELRO' <<<"$(readelf -l -W "$elf")" || bad+=("no RELRO segment")
    grep -E -q '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$(readelf -d -W "$elf")" ||
        bad+=("not bound at start (BIND_NOW)")
    if [ ${#bad[@]} = 0 ]; then
        echo "ok: $name: stack protector, PIE, RELRO, BIND_NOW"
    else
        echo "FAILED: $name: ${bad[*]}" >&2
        return 1
    fi
}

case $step in
install)
    source=$1 build=$2 version=$3 editor=$4
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-install.XXXXXX")
    cmake --install "$build" --prefix "$scratch/usr" >/dev/null
    bash "$ScriptDir/installed_tree_check.sh" "$scratch/usr" bin "$source" "$version" "$editor"
    ;;

build)
    source=$1 work=$2
    mkdir -p "$work"
    bash "$source/scripts/package" --no-install "$work/tree"
    package=$(the_package "$work")
    dpkg-deb --info "$package"
    dpkg-deb --contents "$package"
    ;;

contents)
    source=$1 work=$2 version=$3 editor=$4
    package=$(the_package "$work")
    [ "$(basename "$package")" = "tessaroll3000_${version}_amd64.deb" ] ||
        { echo "the package is called $(basename "$package"), not tessaroll3000_${version}_amd64.deb" >&2; exit 1; }
    field() { dpkg-deb --field "$package" "$1"; }
    failures=0
    expect_field() {
        if grep -E -q -- "$2" <<<"$(field "$1")"; then
            echo "ok: $1 matches $2"
        else
            echo "FAILED: $1 is \"$(field "$1")\", expected to match $2" >&2
            failures=$((failures + 1))
        fi
    }
    expect_field Package '^tessaroll3000$'
    # The project's version with a Debian revision, as the top entry of the Debian changelog says.
    expect_field Version "^${version//./\\.}$"
    expect_field Version '^[0-9][0-9.]*-[0-9]+$'
    changelogVersion=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -S Version)
    [ "$changelogVersion" = "$version" ] || {
        echo "FAILED: the Debian changelog is for $changelogVersion, the package is $version" >&2
        failures=$((failures + 1))
    }
    expect_field Architecture '^amd64$'
    expect_field Section '^games$'
    expect_field Maintainer '^[^<]+ <[^@>]+@[^>]+>$'
    # The libraries as dpkg-shlibdeps found them, and what no link shows.
    for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libsdl2-2\\.0-0 libstdc\\+\\+6 libc6 \
        qt6-qpa-plugins fonts-liberation; do
        expect_field Depends "(^|, )$dependency( |,|$)"
    done
    if field Depends | grep -E -q 'libasan|libubsan'; then
        echo "FAILED: the package depends on a sanitizer run-time" >&2
        failures=$((failures + 1))
    fi
    expect_field Recommends '(^|, )qt6-translations-l10n(,|$)'

    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaroll-deb.XXXXXX")
    dpkg-deb -x "$package" "$scratch"
    # Nothing outside /usr.
    outside=$(cd "$scratch" && find . -mindepth 1 -maxdepth 1 ! -name usr)
    [ -z "$outside" ] || { echo "FAILED: files outside /usr: $outside" >&2; failures=$((failures + 1)); }
    if [ -e "$scratch/usr/bin/tessaroll3000" ]; then
        echo "FAILED: the game's command is in /usr/bin as well as in /usr/games" >&2
        failures=$((failures + 1))
    fi
    doc=$scratch/usr/share/doc/tessaroll3000
    if grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" &&
        gzip -t "$doc/changelog.Debian.gz" &&
        zcat "$doc/changelog.Debian.gz" | cmp -s - "$source/packaging/debian/changelog"; then
        echo "ok: copyright and changelog.Debian.gz"
    else
        echo "FAILED: no machine-readable copyright or no changelog.Debian.gz for $version" >&2
        failures=$((failures + 1))
    fi
    # The program files are stripped and linked only against the system's libraries.
    elves=(usr/lib/tessaroll3000/tessaroll3000 usr/bin/tessaroll-sim)
    [ "$editor" = no-editor ] || elves+=(usr/bin/tessaroll3000-editor)
    for elf in "${elves[@]}"; do
        if ! readelf -S --wide "$scratch/$elf" >/dev/null || readelf -S --wide "$scratch/$elf" | grep -q '\.symtab'; then
            echo "FAILED: $elf is not stripped" >&2
            failures=$((failures + 1))
        fi
        # A package's program knows no folder of the tree it was built from: not the source tree,
        # not the build folder.
        for folder in "$source" "$work"; do
            if grep -a -q -F "$folder/" "$scratch/$elf"; then
                echo "FAILED: $elf holds the build's folder $folder: $(grep -a -o -F "$folder/" "$scratch/$elf" | sort | uniq -c)" >&2
                failures=$((failures + 1))
            fi
        done
        check_hardening "$scratch/$elf" "$elf" || failures=$((failures + 1))
        if ldd "$scratch/$elf" | grep -E -q 'not found|asan|ubsan|/work/|/tmp/'; then
            echo "FAILED: $elf links libraries from outside the system: $(ldd "$scratch/$elf")" >&2
            failures=$((failures + 1))
        fi
    done
    # Every file of the programs was compiled with Debian's flags; fortify shows in a program only
    # where it calls a C function whose buffer size the compiler knows.
    unflagged=$(python3 - "$work/tree/compile_commands.json" "-ffile-prefix-map=$source=." 2>&1 <<'END'
import json, sys
commands = json.load(open(sys.argv[1]))
needed = ["-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", sys.argv[2]]
print("\n".join(c["file"] for c in commands if not all(flag in c["command"].split() for flag in needed))
      if commands else "no files")
END
)
    if [ -n "$unflagged" ]; then
        echo "FAILED: compiled without Debian's flags or the source folder's mapping: $unflagged" >&2
        failures=$((failures + 1))
    else
        echo "ok: every file compiled with -D_FORTIFY_SOURCE=2 -fstack-protector-strong -ffile-prefix-map"
    fi
    fortified=()
    for elf in "${elves[@]}"; do
        grep -E -q ' __[a-z]+_chk(@|$)' <<<"$(readelf --dyn-syms -W "$scratch/$elf")" && fortified+=("$elf")
    done
    if [ ${#fortified[@]} = 0 ]; then
        echo "FAILED: no program calls a fortified C function (__*_chk): _FORTIFY_SOURCE was not in effect" >&2
        failures=$((failures + 1))
    else
        echo "ok: fortified calls (__*_chk) in ${fortified[*]}"
    fi
    # The installed tree check wants the project's version (the metadata's release), without the
    # Debian revision.
    bash "$ScriptDir/installed_tree_check.sh" "$scratch/usr" games "$source" "${version%-*}" "$editor" /usr ||
        failures=$((failures + 1))
    [ "$failures" = 0 ] || exit 1
    ;;

lintian)
    work=$1
    package=$(the_package "$work")
    # Tags that stay, each for a reason (the README's package section gives the same ones):
    # - package-section-games-but-has-usr-bin: /usr/bin/tessaroll-sim (and the level editor
    #   /usr/bin/tessaroll3000-editor, where it is built) are tools for level authors, not games; the
    #   game itself is in /usr/games.
    # - initial-upload-closes-no-bugs: the first upload to Debian's archive closes the bug that
    #   announced the package there; this package is not in Debian's archive, and there is no such bug.
    # - executable-in-usr-lib (experimental): the game reads its sounds from the folder of its program
    #   file, so the program lies with them in /usr/lib/tessaroll3000, and /usr/games/tessaroll3000
    #   points to it.
    known='package-section-games-but-has-usr-bin|initial-upload-closes-no-bugs|executable-in-usr-lib'
    status=0
    report=$(lintian --pedantic --display-experimental --info --tag-display-limit 0 "$package" 2>&1) || status=$?
    echo "$report"
    # 1 means errors were found, anything above that lintian itself failed.
    if [ "$status" -gt 1 ]; then
        echo "FAILED: lintian could not check the package (exit status $status)" >&2
        exit 1
    fi
    # Errors, warnings, information, pedantic and experimental tags alike.
    unknown=$(grep -E '^[EWIPX]: ' <<<"$report" | grep -E -v "^[EWIPX]: [^:]+: ($known)( |$)" || true)
    if [ -n "$unknown" ]; then
        echo "FAILED: lintian tags without a reason to keep them:" >&2
        echo "$unknown" >&2
        exit 1
    fi
    ;;

*)
    echo "unknown step $step" >&2
    exit 2
    ;;
esac
