#!/usr/bin/env bash
# The Windows installer under wine, as a managed install would run it: silent install (/S)
# into a fresh prefix with starting at log-in turned on, the Start menu entry and the
# uninstall entry in place, the installed `calidra.exe --serve` answering commands (its
# log-in switch reading what the installer wrote, and its bridge found beside it when the
# installer carries one), a silent install again that keeps the user's later choice in
# the program, then a silent uninstall that leaves no file or registry entry of ours; the
# user's data folder (%LOCALAPPDATA%\calidra) is theirs and stays.
#
# Usage: windows_install_test.sh INSTALLER [TEMPLATE_PREFIX]
# TEMPLATE_PREFIX, a wine prefix that has booted and never seen Calidra installed, is
# copied rather than booting a new one; without it a prefix is booted.
set -euo pipefail

installer=$(realpath "$1")
template=${2:-}

fail() {
    echo "windows install test: $*" >&2
    exit 1
}

work=$(mktemp -d /var/tmp/calidra-windows-install.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Mono or Gecko prompts, and no menu entries of the host's own for the Start menu's.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
    wineserver -k 2> /dev/null || true
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
if [ -n "$template" ]; then
    cp -a "$template" "$WINEPREFIX"
    rm -f "$WINEPREFIX"/wineserver*
else
    mkdir -p "$WINEPREFIX"
    wineboot > /dev/null 2>&1
fi
drive_c=$WINEPREFIX/drive_c
profile=$drive_c/users/$(id -un)
install_dir=$profile/AppData/Local/Programs/Calidra
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Calidra'
registry_value() { wine reg query "$1" /v "$2" 2> /dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
files() { (cd "$drive_c" && find . | sort); }
registry() { cat "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" | grep -i calidra | sort || true; }
files > "$work/before.txt"
registry > "$work/registry-before.txt"

# A value the installer does not know is refused, and nothing is installed.
if wine "$installer" /S /AUTOSTART=yes > /dev/null 2>&1; then
    fail "/AUTOSTART=yes was accepted"
fi
[ ! -e "$install_dir" ] || fail "a refused install left $install_dir"

started=$(date +%s%N)
wine "$installer" /S /AUTOSTART=1 > /dev/null 2>&1 || fail "the silent install failed"
wineserver -w
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "silent install: $((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100)) s"
[ -f "$install_dir/calidra.exe" ] || fail "calidra.exe is not in $install_dir"
[ -f "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Calidra.lnk" ] ||
    fail "no Start menu entry"
[ "$(registry_value "$uninstall_key" DisplayVersion)" = 0.1.1 ] || fail "no uninstall entry"
quiet_uninstall=$(registry_value "$uninstall_key" QuietUninstallString)
[ -n "$quiet_uninstall" ] || fail "no quiet uninstall command"
[ "$(registry_value "$run_key" Calidra)" = '"C:\users\'"$(id -un)"'\AppData\Local\Programs\Calidra\calidra.exe"' ] ||
    fail "the log-in entry is not the installed program: $(registry_value "$run_key" Calidra)"

# The installed program, started from its installed path as the Start menu would.
wine "$install_dir/calidra.exe" --serve --port 0 > "$work/calidra.out" 2> "$work/calidra.log" &
program_pid=$!
address=""
for _ in $(seq 300); do
    address=$(tr -d '\r' < "$work/calidra.out" | sed -n "s/^Calidra is running at //p")
    [ -n "$address" ] && break
    sleep 0.1
done
[ -n "$address" ] || { cat "$work/calidra.log" >&2; fail "the installed program printed no address"; }
origin=$(grep -oE '^http://[^/]+' <<< "$address")
invoke() {
    curl -sf -b "$work/cookies" -H "Content-Type: application/json" -d "${2:-{\}}" \
        "$origin/api/invoke/$1"
}
curl -sf -c "$work/cookies" -o /dev/null "$address" || fail "the page at $address does not open"
[ "$(invoke get_launch_on_startup)" = true ] ||
    fail "the program's log-in switch does not read the installer's entry"
diagnostics=$(invoke get_diagnostics) || fail "get_diagnostics was refused"
if [ -f "$install_dir/Calidra.SensorBridge.exe" ]; then
    tr -d '\r' < "$work/calidra.log" | grep -qE 'Found at.*Programs\\Calidra\\Calidra\.SensorBridge\.exe$' ||
        { cat "$work/calidra.log" >&2; fail "the program did not find its installed bridge"; }
    echo "the installed program answers commands and found its bridge"
else
    echo "the installed program answers commands (no bridge in this installer)"
fi
[ -n "$diagnostics" ] || fail "get_diagnostics answered nothing"
# The user turns starting at log-in off in the program; installing again (an update)
# without /AUTOSTART keeps that choice.
[ "$(invoke set_launch_on_startup '{"enabled":false}')" = false ] ||
    fail "the program could not turn its log-in entry off"
kill "$program_pid"
wait "$program_pid" 2> /dev/null || true
program_pid=""
wineserver -w
wine "$installer" /S > /dev/null 2>&1 || fail "the silent update failed"
wineserver -w
[ -z "$(registry_value "$run_key" Calidra)" ] ||
    fail "installing again turned starting at log-in back on"

# The uninstaller, as a managed uninstall runs it: it copies itself away and goes on
# from there, so the wait is for every process of the prefix.
eval "wine $quiet_uninstall" > /dev/null 2>&1 || fail "the silent uninstall failed"
wineserver -w
# (NSIS leaves the uninstaller's copy in %TEMP%\~nsuN.tmp, marked for Windows to delete
# at the next start.)
left=$(files | comm -13 "$work/before.txt" - |
    grep -v "^./users/$(id -un)/AppData/Local/calidra" | grep -i calidra || true)
[ -z "$left" ] || fail "left behind after uninstall: $left"
left=$(registry | comm -13 "$work/registry-before.txt" -)
[ -z "$left" ] || fail "left in the registry: $left"
echo "the silent uninstall left nothing of ours but the user's data folder"
