#!/usr/bin/env bash
# The Windows installer and the portable zip as a player gets them, under Wine in a Wine prefix of its
# own (made afresh, stopped and removed at the end):
#
#   install     tessaroll3000-<version>-win64-Setup.exe /S puts the game, the tool, both sounds and
#               every level into "C:\Program Files\Tessaroll 3000" (the levels in the folder
#               "levels" there, where the game looks first), adds the Start-menu entry, the uninstall
#               key and the .tsl file type, which opens the installed game with the file;
#   play        the installed game, started with a level on its command line on a virtual X display
#               with a window manager, shows its main window and no message box (a level it could not
#               load would get one), and ends with status 0 when the window is closed;
#   tool        the installed tessaroll-sim.exe --version names the project's version;
#   uninstall   Uninstall.exe /S (beside the game) leaves neither the folder, the Start-menu entry nor
#               any of the registry keys behind;
#   zip         tessaroll3000-<version>-win64.zip, unpacked into a scratch folder, holds the same files,
#               and the tool there checks a level from the zip.
#
#   windows_installer_test.sh WINDOWS_BUILD_DIR
#
# WINDOWS_BUILD_DIR holds the installer and the zip (cmake --build --preset windows --target package).
# Needs wine, Xvfb, openbox, xdotool and python3 (scripts/install-deps test installs them).
set -uo pipefail

buildDir=${1:?usage: windows_installer_test.sh WINDOWS_BUILD_DIR}
readonly Caption="Tessaroll 3000        www.tessaroll.example"
readonly BoxCaption="Tessaroll 3000"
readonly Level=01-erste-schritte.tsl
readonly WaitLimit=30
readonly OverallLimit=${TESSAROLL_DISPLAY_TEST_LIMIT:-240}

step="setting up"
ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly ScriptDir
# shellcheck source=tests/display_support.sh
source "$ScriptDir/display_support.sh"

log() { printf '[installer %3ds] %s\n' "$SECONDS" "$*" >&2; }
fail() {
    printf 'windows installer test FAILED in step "%s": %s\n' "$step" "$*" >&2
    if [ -n "$xvfbPid" ] && [ -n "$work" ] && timeout 5 import -window root "$work/failed.png" 2>/dev/null; then
        echo "The screen at the failure: $work/failed.png" >&2
    fi
    exit 1
}

# The prefix's Wine server goes first, while the display it may use still runs; then the rest.
finish() {
    local status=$?
    [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -k 2>/dev/null
    (exit "$status")
    cleanup
}
trap finish EXIT
trap 'fail "interrupted (or over the overall limit of ${OverallLimit} s)"' INT TERM

require_tools wine wineserver wineboot Xvfb openbox xdotool python3
version=$(sed -n 's/^project(Tessaroll3000 VERSION \([0-9.]*\) .*/\1/p' "$ScriptDir/../CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
setup=$buildDir/tessaroll3000-$version-win64-Setup.exe
zip=$buildDir/tessaroll3000-$version-win64.zip
[ -f "$setup" ] || fail "no installer $setup (cmake --build --preset windows --target package makes it)"
[ -f "$zip" ] || fail "no zip $zip"
setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")

make_work_folder windows-installer
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
start_display
begin_step "a fresh Wine prefix"
wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Tessaroll\ 3000
readonly WinFolder='C:\Program Files\Tessaroll 3000'
startMenu=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tessaroll\ 3000
readonly UninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaroll 3000'
readonly TypeKey='HKCR\Tessaroll3000.Level'
readonly VendorKey='HKLM\Software\Das Tessaroll-Team'
# What the installer and the zip hold, relative to the game's folder.
expected=(tessaroll3000.exe tessaroll-sim.exe chop.wav button.wav)
for file in "$ScriptDir"/../levels/*.tsl; do
    expected+=("levels/$(basename "$file")")
done

# The value VALUE ("" for the default) of registry key KEY, as wine reg query prints it.
reg_value() {
    local query
    if [ -z "$2" ]; then query=(/ve); else query=(/v "$2"); fi
    wine reg query "$1" "${query[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *\([^ ].*[^ ]\|(Default)\) *REG_[A-Z_]* *\(.*\)$/\2/p' | head -n 1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

# The files below FOLDER, relative to it, sorted; and the expected list sorted.
list_files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
expected_files() { printf '%s\n' "$@" | LC_ALL=C sort; }

begin_step "install"
# The installer does its work in its own process: when wine returns, it is done.
wine "$setup" /S >"$work/setup.log" 2>&1 || fail "the installer exited with status $? (see $work/setup.log)"
[ -d "$installed" ] || fail "no folder $installed"
actual=$(list_files "$installed")
want=$(expected_files "${expected[@]}" Uninstall.exe)
[ "$actual" = "$want" ] || fail "the installed folder differs from what ships: $(diff <(echo "$want") <(echo "$actual") | grep '^[<>]' | tr '\n' ' ')"
# The sounds and levels as they are in the source tree (the programs are stripped when packed).
for file in "${expected[@]}"; do
    case "$file" in
        *.wav) source=$ScriptDir/../assets/$file ;;
        levels/*) source=$ScriptDir/../$file ;;
        *) continue ;;
    esac
    cmp -s "$source" "$installed/$file" || fail "$file differs from the source tree's"
done
[ -f "$startMenu/Tessaroll 3000.lnk" ] || fail "no Start-menu entry $startMenu/Tessaroll 3000.lnk"
# The shortcut names the installed game (a .lnk holds the target's path as text).
grep -aq 'tessaroll3000\.exe' "$startMenu/Tessaroll 3000.lnk" || fail "the Start-menu entry does not name tessaroll3000.exe"
[ "$(reg_value "$UninstallKey" DisplayName)" = "Tessaroll 3000" ] || fail "no uninstall key with DisplayName (\"$(reg_value "$UninstallKey" DisplayName)\")"
[ "$(reg_value "$UninstallKey" DisplayVersion)" = "$version" ] || fail "the uninstall key's DisplayVersion is not $version"
uninstaller=$(reg_value "$UninstallKey" UninstallString)
[ "$uninstaller" = "\"$WinFolder\\Uninstall.exe\"" ] || fail "the uninstall key's UninstallString is $uninstaller"
[ "$(reg_value 'HKCR\.tsl' "")" = Tessaroll3000.Level ] || fail ".tsl is not of the type Tessaroll3000.Level"
command=$(reg_value "$TypeKey\\shell\\open\\command" "")
[ "$command" = "\"$WinFolder\\tessaroll3000.exe\" -- \"%1\"" ] || fail "a .tsl file opens with: $command"
log "installed: ${#expected[@]} files, the Start-menu entry, the uninstall key and the .tsl type"

begin_step "play"
start_game "$(command -v wine)" "$WinFolder\\tessaroll3000.exe" "$WinFolder\\levels\\$Level"
window=
find_main() { window=$(x xdotool search --onlyvisible --name "^${Caption}\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; }
wait_for "$WaitLimit" find_main || { game_alive; fail "no window \"$Caption\" appeared within $WaitLimit s"; }
# The level is read before the first messages are handled: by the time the window is drawn, a level
# the game refused would have opened its box.
sleep 1
game_alive
boxes=$(x xdotool search --onlyvisible --name "^${BoxCaption}\$" 2>/dev/null)
[ -z "$boxes" ] || fail "the game showed a message box at the start: the level on its command line was refused"
x xdotool windowactivate --sync "$window" >/dev/null 2>&1 || fail "could not activate the main window"
x xdotool key alt+F4
expect_clean_exit "the installed game"
log "the installed game opened $Level and closed"

begin_step "tool"
toolVersion=$(wine "$WinFolder\\tessaroll-sim.exe" --version 2>&1 | tr -d '\r')
[ "$toolVersion" = "tessaroll-sim $version" ] || fail "tessaroll-sim.exe --version said: $toolVersion"

begin_step "uninstall"
[ -f "$installed/Uninstall.exe" ] || fail "no uninstaller beside the game"
wine "$WinFolder\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller exited with status $?"
# The uninstaller copies itself away and returns at once; the copy does the work.
wineserver -w
[ ! -e "$installed" ] || fail "left behind in the game's folder: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$startMenu" ] || fail "the Start-menu folder is still there: $(cd "$startMenu" && find . | tr "\n" " ")"
for key in "$UninstallKey" 'HKCR\.tsl' "$TypeKey" "$VendorKey"; do
    ! key_exists "$key" || fail "the registry key $key is still there"
done
log "uninstalled: no folder, no Start-menu entry, no registry key left"

begin_step "zip"
mkdir "$work/portable"
python3 -m zipfile -e "$zip" "$work/portable" || fail "could not unpack $zip"
top=$work/portable/tessaroll3000-$version-win64
actual=$(list_files "$top")
want=$(expected_files "${expected[@]}")
[ "$actual" = "$want" ] || fail "the zip differs from what ships: $(diff <(echo "$want") <(echo "$actual") | grep '^[<>]' | tr '\n' ' ')"
checked=$(cd "$top" && wine tessaroll-sim.exe check "levels/$Level" 2>&1)
status=$?
[ "$status" = 0 ] || fail "tessaroll-sim.exe check levels/$Level from the zip: exit $status: $checked"
# And one that has a fault, so the tool really looked at the level: a brick of an unknown type.
printf '[Config]\r\nMultiplayer=0\r\n[1_1]\r\nvisible=1\r\nleft=7\r\ntop=60\r\nright=57\r\nbottom=80\r\ntyp=42\r\n' \
    >"$top/levels/fehler.tsl"
checked=$(cd "$top" && wine tessaroll-sim.exe check levels/fehler.tsl 2>&1)
status=$?
[ "$status" = 1 ] || fail "tessaroll-sim.exe check of a level with a brick of type 42: exit $status: $checked"
log "the zip holds ${#expected[@]} files; its tool checks levels"

passed=1
log "passed"
