#!/usr/bin/env bash
# The settings panel's "Testa displayen" and its list of identifiers: the list offers, after the
# ten Epson identifiers, those of the COM ports Windows has; the button (Alt+D, or a click) shows
# the test pattern on the display whose identifier the field holds, nothing saved, and then the
# display of the settings shows its rows again (the newest, when a request came meanwhile); a
# display that cannot be connected gives the usual "Fel" box. The display's bytes are read back
# through vfd-sim's interpreter. "Avsluta" during the pattern ends the program at once.
. "$(dirname "$0")/lib.sh" "$1"

WINDOW=TF_Veridazudavuravu

prepare_app
ini() { iconv -f CP1252 -t UTF-8 "$app/KELVOVFD.INI" | tr -d '\r' | paste -sd '|'; }
rows() { "$VFD_SIM" --decode "$E2E_WORK/com$1.bin" | paste -sd '|'; }
blank="                    |                    "
# same WHAT EXPECTED ACTUAL: a check of what was seen once, without waiting.
same() {
  e2e_checks=$((e2e_checks + 1))
  [ "$2" = "$3" ] || fail "$1: [$3], expected [$2]"
}

# COM1 is the port Wine made with the prefix (registered under SERIALCOMM), here on a
# pseudo-terminal; COM12 is registered as a Windows driver would register a port.
start_com_port 1
start_com_port 3
wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\KelvoSerial12' /d COM12 /f \
  >/dev/null 2>&1 || fail "COM12 could not be registered"
write_ini "[LCD]" "ID=Epson kompatibel comport 1" "Div_FastC1=N" "Div_FastC2=N" \
  "[CASHDRAWER]" "ID=Används ej"
saved="[LCD]|ID=Epson kompatibel comport 1|Div_FastC1=N|Div_FastC2=N|[CASHDRAWER]|ID=Används ej"
start_server "$app"
check "request" 0 send 1 Hej Du
expect "the rows on COM1" "Hej                 |Du                  " rows 1
open_window
open_settings

# 1. The list: the ten, then the existing ports' other command sets, Epson for COM12.
fixed=$(for n in $(seq 1 10); do printf 'Epson kompatibel comport %s|' "$n"; done)
expect "the display identifiers offered" \
  "${fixed}CD5220 kompatibel comport 1|Logic Controls kompatibel comport 1|AEDEX kompatibel comport 1|Epson kompatibel comport 12|CD5220 kompatibel comport 12|Logic Controls kompatibel comport 12|AEDEX kompatibel comport 12" \
  probe combo-list $WINDOW 0
expect "the field's text kept" "Edit:Epson kompatibel comport 1" focus

# 2. Alt+D with another identifier typed: the pattern on COM3, COM1 let go meanwhile, then the
# identifier, then the rows again on COM1.
keys Home shift+End
type_text "Epson kompatibel comport 3"
keys shift+Tab
expect "Shift+Tab from the identifier reaches the button" "Button:Testa &displayen" focus
screenshot test-pattern-panel $WINDOW
keys alt+d
e2e_checks=$((e2e_checks + 1))
wait_for_output 12345678901234567890 bash -c "'$VFD_SIM' --decode '$E2E_WORK/com3.bin' | sed -n 2p" ||
  fail "no digits on COM3: [$(rows 3)]"
# The pattern as it was then, looked at without waiting, so that nothing later is missed.
pattern=$(rows 3)
same "the Swedish letters and the digits" "ÅÄÖ åäö |12345678901234567890" \
  "$(sed -E 's/^(.{8})[^|]*/\1/' <<<"$pattern")"
# The other letters as the display's table has them: code page 437 has no euro sign (a blank).
same "the other letters" "ÅÄÖ åäö é ü   £     |12345678901234567890" "$pattern"
expect "COM1 blank during the test" "$blank" rows 1
expect "the mirror keeps the customer's rows" "Hej|Du" mirror
expect "the identifier tested" "Epson kompatibel    |comport 3           " rows 3
expect "the rows again on COM1" "Hej                 |Du                  " rows 1
expect "COM3 left blank" "$blank" rows 3
expect "nothing saved" "$saved" ini
expect "the panel still open, the focus on the button" "Button:Testa &displayen" focus

# 3. A click on the button with the identifier still typed; a request during the pattern: the
# mirror shows it at once, the display after the pattern.
read -r _ _ _ _ _ _ cx cy <<<"$(probe rect $WINDOW)"
: >"$E2E_WORK/com3.bin"
xdotool mousemove $((cx + 111 + 55)) $((cy + 1 + 130 + 16)) click 1
e2e_checks=$((e2e_checks + 1))
wait_for_output 12345678901234567890 bash -c "'$VFD_SIM' --decode '$E2E_WORK/com3.bin' | sed -n 2p" ||
  fail "no pattern after the click: [$(rows 3)]"
check "request during the pattern" 0 send 1 Ny rad
expect "the request on the mirror at once" "Ny|rad" mirror
expect "COM1 still blank" "$blank" rows 1
expect "the identifier after the click" "Epson kompatibel    |comport 3           " rows 3
expect "the newest rows on COM1 after the pattern" "Ny                  |rad                 " rows 1

# 4. A display that cannot be connected: the "Fel" box, then the rows again on COM1.
open_settings
keys Home shift+End
type_text "Epson kompatibel comport 7"
: >"$E2E_WORK/com1.bin"
keys alt+d
e2e_checks=$((e2e_checks + 1))
wait_for_output 1 bash -c "wine '$E2E_BIN/winprobe.exe' boxes | grep -c '^Fel.*Kunde inte ansluta till vovovozudar!'" ||
  fail "no failure box: [$(probe boxes)]"
probe press-box Fel || fail "the failure box could not be closed"
expect "the rows again after the failure" "Ny                  |rad                 " rows 1
check "request after the failed test" 0 send 1 "Efter" "testet"
expect "the display still active" "Efter               |testet              " rows 1
expect "nothing saved after all" "$saved" ini

# 5. "Avsluta" during the pattern ends the program at once and leaves the tested display blank.
open_settings
keys Home shift+End
type_text "Epson kompatibel comport 3"
: >"$E2E_WORK/com3.bin"
keys alt+d
e2e_checks=$((e2e_checks + 1))
wait_for_output 12345678901234567890 bash -c "'$VFD_SIM' --decode '$E2E_WORK/com3.bin' | sed -n 2p" ||
  fail "no pattern before Avsluta: [$(rows 3)]"
window_menu down down down return # "Avsluta"
e2e_checks=$((e2e_checks + 1))
ended=""
for _ in $(seq 1 20); do
  kill -0 "$e2e_server_pid" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
[ -n "$ended" ] || fail "Avsluta during the pattern did not end the server within 2 s"
e2e_server_pid=""
expect "COM3 blank after the end" "$blank" rows 3

finish
