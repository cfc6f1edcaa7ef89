#!/usr/bin/env bash
# The installer, silent (/S) as on many tills at once: a new installation puts the programs in the
# program folder, registers the start at logon and the uninstaller, writes the default settings
# that the till's users may change, and starts the server, which answers. An upgrade ends the
# running server without its question, keeps the shop's settings and starts the server again;
# files laid beside the installer are installed, the port driver with its service, and a new
# installation takes the settings file laid there. A server that cannot be ended fails the
# installation instead of leaving the old program. The uninstaller ends the server and removes
# the program, its logon start, its entry and the driver service. The program folder gets its own
# rights wherever it is, also outside Program Files, before any file is made in it.
. "$(dirname "$0")/lib.sh" "$1"

WINDOW=TF_Veridazudavuravu
version=$(sed -n 's/^#define KELVO_VERSION_TEXT "\(.*\)"$/\1/p' "$E2E_BIN/generated/KelvoVersion.h")
setup="$E2E_BIN/kelvovfd-setup-$version.exe"
if [ ! -f "$setup" ]; then
  fail "no installer $setup (the build's target \"installer\" makes it)"
  finish
fi
folder='C:\Program Files\Kelvo\kelvovfd'
installed="$WINEPREFIX/drive_c/Program Files/Kelvo/kelvovfd"
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\kelvovfd'
driver_key='HKLM\System\CurrentControlSet\Services\zlportio'

# reg_value KEY NAME: the value's data as "reg query" shows it; nothing when there is none.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
ini() { iconv -f CP1252 -t UTF-8 "$installed/KELVOVFD.INI" | tr -d '\r' | paste -sd '|'; }
display() { "$VFD_SIM" --decode "$E2E_WORK/com$1.bin" | paste -sd '|'; }
# install DIR [/D=FOLDER]: runs the installer silently from DIR, beside the files laid there; its
# standard error in install.log.
install() {
  cp "$setup" "$1/"
  wine "$1/$(basename "$setup")" /S "${@:2}" 2>"$E2E_WORK/install.log"
}
# Wine keeps no access lists on files (it turns one that is set into Unix permissions, and makes
# one up from those when asked): what the installer asked for is read from Wine's trace of the
# calls that set them. SetNamedSecurityInfoW's 1 is a file; 4 its access list, -2147483644 the
# access list that takes nothing from the folder above.
access_request() {
  local log="$E2E_WORK/install.log"
  {
    grep -o 'ConvertStringSecurityDescriptorToSecurityDescriptorW L"[^"]*"' "$log"
    grep -o 'ConvertStringSidToSidW L"[^"]*"' "$log"
    grep -A8 'SetEntriesInAclW \[0\]:' "$log" |
      grep -o -E '(grfAccessPermissions|grfAccessMode|TrusteeForm) = [0-9a-fx]+'
    grep -o -E 'SetNamedSecurityInfoW L"[^"]*" 1 (4|-2147483644)' "$log"
  } | sort | uniq -c | sed 's/^ *//' | paste -sd '|'
}
# expect_access FOLDER: the program folder FOLDER has its own rights, which its files inherit: none
# from the folder above ("P"), all rights for Administrators and SYSTEM, read and run for Users.
# Users may also change the settings and the two files of the diagnostic log, which the installer
# makes: read, write, run and delete. The groups by their SIDs, whatever the language of Windows.
# The trace doubles the backslashes of names.
expect_access() {
  local f=${1//\\/\\\\}
  expect "the rights in $1" \
    "1 ConvertStringSecurityDescriptorToSecurityDescriptorW L\"D:P(A;OICI;FA;;;S-1-5-32-544)(A;OICI;FA;;;S-1-5-18)(A;OICI;0x1200a9;;;S-1-5-32-545)\"|3 ConvertStringSidToSidW L\"S-1-5-32-545\"|1 SetNamedSecurityInfoW L\"$f\" 1 -2147483644|1 SetNamedSecurityInfoW L\"$f\\\\KELVOVFD.INI\" 1 4|1 SetNamedSecurityInfoW L\"$f\\\\kelvovfd.log\" 1 4|1 SetNamedSecurityInfoW L\"$f\\\\kelvovfd.log.1\" 1 4|3 TrusteeForm = 0|3 grfAccessMode = 1|3 grfAccessPermissions = 0x1301bf" \
    access_request
}
# files_before_rights FOLDER: how many files the installer made in FOLDER before it set the
# folder's rights, from Wine's trace of file calls; a file made earlier would take the rights of
# the folder above, and a handle opened then would keep them.
files_before_rights() {
  local f=${1//\\/\\\\}
  RIGHTS="SetNamedSecurityInfoW L\"$f\" 1 -2147483644" MADE="name=L\"\\\\??\\\\$f\\\\" awk '
    index($0, ENVIRON["RIGHTS"]) { print made + 0; found = 1; exit }
    /NtCreateFile/ && index($0, ENVIRON["MADE"]) && !/ disp=1 / { made++ }
    END { if (!found) print "no rights set" }' "$E2E_WORK/install.log"
}
same_file() { cmp -s "$1" "$2" || fail "$2 is not $1"; }
# A registry value: expect_value WHAT KEY NAME EXPECTED.
expect_value() { expect "$1" "$4" reg_value "$2" "$3"; }

# 1. A new installation.
start_com_port 1
mkdir "$E2E_WORK/plain"
WINEDEBUG=trace+advapi,trace+security check "silent installation" 0 install "$E2E_WORK/plain"
for program in kelvovfd.exe kelvo-send.exe; do same_file "$E2E_BIN/$program" "$installed/$program"; done
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
if [ -f "$E2E_SRC/docs/integrating.md" ]; then
  same_file "$E2E_SRC/docs/integrating.md" "$installed/integrating.md"
fi
same_file "$E2E_SRC/installer/KELVOVFD.INI" "$installed/KELVOVFD.INI"
expect_access "$folder"
expect_value "the start at logon" "$run_key" kelvovfd "\"$folder\\kelvovfd.exe\""
expect_value "DisplayName" "$uninstall_key" DisplayName "Kelvo vovovozudar server"
expect_value "DisplayVersion" "$uninstall_key" DisplayVersion "$version"
expect_value "Publisher" "$uninstall_key" Publisher "Kelvo AB"
expect_value "DisplayIcon" "$uninstall_key" DisplayIcon "$folder\\kelvovfd.exe,0"
expect_value "UninstallString" "$uninstall_key" UninstallString "\"$folder\\uninstall.exe\""
expect_value "QuietUninstallString" "$uninstall_key" QuietUninstallString \
  "\"$folder\\uninstall.exe\" /S"
expect "the installed server's version" \
  "Fixed=$version.0|CompanyName=Kelvo AB|ProductName=Kelvo vovovozudar server|FileDescription=Kelvo vovovozudar server|FileVersion=$version|ProductVersion=$version" \
  bash -c "wine '$E2E_BIN/winprobe.exe' version '$folder\\kelvovfd.exe' | tr -d '\\r' | paste -sd '|'"
e2e_checks=$((e2e_checks + 1))
probe manifest "$folder\\kelvovfd.exe" | grep -q 'requestedExecutionLevel level="asInvoker"' ||
  fail "the server's manifest does not ask to run as its invoker"
# The tool has a manifest of its own: its own identity, no elevation, the server's systems.
manifest_facts() {
  probe manifest "$1" | grep -o -E 'assemblyIdentity type="win32" name="[^"]*" version="[^"]*"|requestedExecutionLevel level="[^"]*"|supportedOS Id="[^"]*"' |
    paste -sd '|'
}
server_systems=$(manifest_facts "$folder\\kelvovfd.exe" | grep -o 'supportedOS[^|]*' | paste -sd '|')
expect "the tool's manifest" \
  "assemblyIdentity type=\"win32\" name=\"Kelvo.kelvo-send\" version=\"$version.0\"|requestedExecutionLevel level=\"asInvoker\"|$server_systems" \
  manifest_facts "$folder\\kelvo-send.exe"

# The installer started the server, with the default settings: the display on COM1.
probe wait-window $WINDOW 15000 || fail "the installer did not start the server"
e2e_checks=$((e2e_checks + 1))
wait_for_bytes 1 20 || fail "no greeting on COM1"
expect "the greeting on COM1" "Kelvo               |Vovovozudar         " display 1
check "a request to the installed server" 0 send 1 Installerad Kassa
expect "the request on COM1" "Installerad         |Kassa               " display 1
e2e_checks=$((e2e_checks + 1))
grep -q 'Display "Epson kompatibel comport 1" connected' "$installed/kelvovfd.log" ||
  fail "the installed server's log: [$(tr -d '\r' <"$installed/kelvovfd.log" 2>&1)]"
screenshot installer-new-installation

# 2. An upgrade over the shop's own settings, with the server running.
start_com_port 2
shop_ini="[LCD]|ID=Epson kompatibel comport 2|Div_FastC1=J|Div_FastC2=N|[CASHDRAWER]|ID=OLIVETTI"
printf '%s\r\n' "[LCD]" "ID=Epson kompatibel comport 2" "Div_FastC1=J" "Div_FastC2=N" \
  "[CASHDRAWER]" "ID=OLIVETTI" | iconv -f UTF-8 -t CP1252 >"$installed/KELVOVFD.INI"
shop_copy="$E2E_WORK/shop.ini"
cp "$installed/KELVOVFD.INI" "$shop_copy"
old_window=$(probe handle $WINDOW)
check "upgrade with the server running" 0 install "$E2E_WORK/plain"
expect "the shop's settings kept" "$shop_ini" ini
expect "the old server ended" "" bash -c "wine '$E2E_BIN/winprobe.exe' handle $WINDOW |
  tr -d '\\r' | grep -x '$old_window'"
probe wait-window $WINDOW 15000 || fail "the server was not started again"
e2e_checks=$((e2e_checks + 1))
wait_for_bytes 2 20 || fail "no greeting on COM2"
expect "the greeting on COM2, the first row centred" "       Kelvo        |Vovovozudar         " \
  display 2
expect "no question left open" "" probe boxes

# 3. An upgrade with the files laid beside the installer, the server ended by the shop: it stays
# ended. A settings file beside the installer does not replace the till's.
probe send $WINDOW 0x16 1 1 >/dev/null || fail "no server to end"
for _ in $(seq 1 50); do probe wait-window $WINDOW 0 || break; sleep 0.1; done
wine sc delete zlportio >/dev/null 2>&1 || true  # the server made one for itself
mkdir "$E2E_WORK/beside"
cp "$E2E_BIN/stand-in/VctDrawUPV5500.DLL" "$E2E_WORK/beside/"
echo "a port driver" >"$E2E_WORK/beside/zlportio.sys"
printf '%s\r\n' "[LCD]" "ID=Unit1" >"$E2E_WORK/beside/KELVOVFD.INI"
check "upgrade with files beside the installer" 0 install "$E2E_WORK/beside"
same_file "$E2E_BIN/stand-in/VctDrawUPV5500.DLL" "$installed/VctDrawUPV5500.DLL"
same_file "$E2E_WORK/beside/zlportio.sys" "$installed/zlportio.sys"
expect "the shop's settings kept again" "$shop_ini" ini
expect_value "the driver's file" "$driver_key" ImagePath "$folder\\zlportio.sys"
expect_value "the driver's kind" "$driver_key" Type 0x1
expect_value "the driver's start with Windows" "$driver_key" Start 0x2
e2e_checks=$((e2e_checks + 1))
if probe wait-window $WINDOW 2000; then fail "a server the shop had ended was started"; fi

# 4. A server that cannot be ended (here: a program that holds the server's file) fails the
# installation, which changes nothing.
cp "$E2E_BIN/winprobe.exe" "$installed/kelvovfd.exe"
wine "$installed/kelvovfd.exe" wait-window NoSuchWindow 60000 &
holder=$!
sleep 1
check "installation over a file in use" 2 install "$E2E_WORK/plain"
same_file "$E2E_BIN/winprobe.exe" "$installed/kelvovfd.exe"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# 5. The uninstaller, with the server running: it runs on from a copy of itself, so its work is
# awaited.
cp "$E2E_BIN/kelvovfd.exe" "$installed/"
start_server "$installed"
wine "$installed/uninstall.exe" /S
for _ in $(seq 1 150); do [ -e "$installed" ] || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
[ -e "$installed" ] && fail "the program folder is still there: $(ls "$installed")"
[ -e "$WINEPREFIX/drive_c/Program Files/Kelvo" ] && fail "the folder Kelvo is still there"
if kill -0 "$e2e_server_pid" 2>/dev/null; then
  fail "the server still runs"
else
  # Ended as it ends itself, not stopped by the uninstaller after its time was up.
  status=0
  wait "$e2e_server_pid" || status=$?
  [ "$status" = 0 ] || fail "the server did not end by itself: exit code $status"
  e2e_server_pid=""
fi
expect_value "the start at logon removed" "$run_key" kelvovfd ""
check "the uninstaller's entry removed" 1 wine reg query "$uninstall_key"
check "the driver service removed" 1 wine reg query "$driver_key"

# 6. A new installation beside a settings file takes that file. The uninstaller leaves the prefix
# as it was for the tests after this one.
mkdir "$E2E_WORK/settings"
cp "$shop_copy" "$E2E_WORK/settings/KELVOVFD.INI"
check "installation beside a settings file" 0 install "$E2E_WORK/settings"
same_file "$shop_copy" "$installed/KELVOVFD.INI"
probe wait-window $WINDOW 15000 || fail "the installer did not start the server"
wine "$installed/uninstall.exe" /S
for _ in $(seq 1 150); do [ -e "$installed" ] || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
[ -e "$installed" ] && fail "the program folder is still there after the second uninstallation"

# 7. A folder outside Program Files, which would take the rights of the drive (where every user
# may change files) if it had none of its own. The uninstaller still removes it.
kelvo='C:\Kelvo'
kelvo_installed="$WINEPREFIX/drive_c/Kelvo"
WINEDEBUG=trace+advapi,trace+security,trace+file check "installation into $kelvo" 0 \
  install "$E2E_WORK/plain" "/D=$kelvo"
same_file "$E2E_BIN/kelvovfd.exe" "$kelvo_installed/kelvovfd.exe"
expect_access "$kelvo"
expect "files made in $kelvo before its rights were set" 0 files_before_rights "$kelvo"
expect_value "the start at logon from $kelvo" "$run_key" kelvovfd "\"$kelvo\\kelvovfd.exe\""
probe wait-window $WINDOW 15000 || fail "the installer did not start the server in $kelvo"
e2e_checks=$((e2e_checks + 1))
wine "$kelvo_installed/uninstall.exe" /S
for _ in $(seq 1 150); do [ -e "$kelvo_installed" ] || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
[ -e "$kelvo_installed" ] && fail "$kelvo is still there: $(ls "$kelvo_installed")"
expect_value "the start at logon from $kelvo removed" "$run_key" kelvovfd ""

finish
