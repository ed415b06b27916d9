#!/usr/bin/env bash
# The installation and the Debian package, step by step; each step is one test.
#
#   package_test.sh install SOURCE BUILD VERSION EDITOR
#                                                  cmake --install of the build tree BUILD into a
#                                                  scratch prefix, then the installed tree is checked
#   package_test.sh build SOURCE WORK              configures an optimised tree of the programs in
#                                                  WORK/tree (Debian's build flags, prefix /usr) and
#                                                  makes the package there with cpack -G DEB
#   package_test.sh contents SOURCE WORK VERSION EDITOR
#                                                  unpacks the package into a scratch root and checks
#                                                  its fields and the installed tree
#   package_test.sh lintian WORK                   lintian: no errors, no warnings but the known ones
#
# EDITOR is "editor" when the trees build the level editor, "no-editor" when they do not.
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
    # Debian's build flags (hardening included), as a Debian build of the package would use them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S "$source" -B "$work/tree" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX=/usr \
        -DTESSAROLL_BUILD_TESTS=OFF -DTESSAROLL_BUILD_BENCH=OFF -DTESSAROLL_SANITIZE=OFF \
        -DTESSAROLL_SOURCE_LEVELS_FALLBACK=OFF \
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    cmake --build "$work/tree"
    rm -f "$work"/tree/tessaroll3000_*.deb
    (cd "$work/tree" && cpack -G DEB)
    package=$(the_package "$work")
    echo "built $package"
    dpkg-deb --info "$package"
    dpkg-deb --contents "$package"
    ;;

contents)
    source=$1 work=$2 version=$3 editor=$4
    package=$(the_package "$work")
    [ "$(basename "$package")" = "tessaroll3000_${version}_amd64.deb" ] ||
        { echo "the package is called $(basename "$package")" >&2; exit 1; }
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
    expect_field Version "^${version//./\\.}$"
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
        zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^tessaroll3000 ($version) "; then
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
        # A package's program knows no folder of the tree it was built from.
        if grep -q -F "$source" "$scratch/$elf"; then
            echo "FAILED: $elf holds the build's source folder $source" >&2
            failures=$((failures + 1))
        fi
        if ldd "$scratch/$elf" | grep -E -q 'not found|asan|ubsan|/work/|/tmp/'; then
            echo "FAILED: $elf links libraries from outside the system: $(ldd "$scratch/$elf")" >&2
            failures=$((failures + 1))
        fi
    done
    bash "$ScriptDir/installed_tree_check.sh" "$scratch/usr" games "$source" "$version" "$editor" ||
        failures=$((failures + 1))
    [ "$failures" = 0 ] || exit 1
    ;;

lintian)
    work=$1
    package=$(the_package "$work")
    # Warnings that stay, each for a reason:
    # - wrong-name-for-changelog-of-native-package: the version carries no Debian revision, so
    #   lintian takes the package for a native one, whose changelog is changelog.gz; the Debian
    #   changelog of this package is changelog.Debian.gz all the same.
    # - package-section-games-but-has-usr-bin: /usr/bin/tessaroll-sim (and the level editor
    #   /usr/bin/tessaroll3000-editor, where it is built) are tools for level authors, not games; the
    #   game itself is in /usr/games.
    known='wrong-name-for-changelog-of-native-package|package-section-games-but-has-usr-bin'
    status=0
    report=$(lintian --info --tag-display-limit 0 "$package" 2>&1) || status=$?
    echo "$report"
    # 1 means errors were found, anything above that lintian itself failed.
    if [ "$status" -gt 1 ]; then
        echo "FAILED: lintian could not check the package (exit status $status)" >&2
        exit 1
    fi
    if grep -E -q '^E: ' <<<"$report"; then
        echo "FAILED: lintian reports errors" >&2
        exit 1
    fi
    unknown=$(grep -E '^W: ' <<<"$report" | grep -E -v ": ($known)( |$)" || true)
    if [ -n "$unknown" ]; then
        echo "FAILED: lintian warnings without a reason to keep them:" >&2
        echo "$unknown" >&2
        exit 1
    fi
    ;;

*)
    echo "unknown step $step" >&2
    exit 2
    ;;
esac
