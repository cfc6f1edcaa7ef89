#!/usr/bin/env bash
# Every serial command set end to end: kelvovfd.exe with an identifier that names the set, the
# line's speed and the display's character table, on a pseudo-terminal; the rows of a request
# with "Café 25,00 €" and the Swedish letters, read back through vfd-sim's interpreter of that
# set and table, must be exactly what the customer is meant to read. An option the server does
# not understand leaves the display unconnected, with the failure box and the reason in the log.
. "$(dirname "$0")/lib.sh" "$1"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

prepare_app

# shown SET TABLE: the rows vfd-sim's interpreter shows after everything COM3 received.
shown() { "$VFD_SIM" --set "$1" --table "$2" --decode "$E2E_WORK/com3.bin"; }

# try_set IDENTIFIER SET TABLE SPEED EURO: EURO is what the table shows for "€" (a blank where it
# has none).
try_set() {
  local identifier=$1 set=$2 table=$3 speed=$4 euro=$5 rows
  start_com_port 3
  write_ini "[LCD]" "ID=$identifier" "Div_FastC1=J" "Div_FastC2=N" "[CASHDRAWER]" "ID=Används ej"
  start_server "$app"
  expect "$set: the greeting" "$(pad20 "       Kelvo")"$'\n'"$(pad20 Vovovozudar)" shown "$set" "$table"
  expect "$set: connected in the log" 1 events_matching "Display \"$identifier\" connected"
  # The line runs at the speed asked for.
  expect "$set: the line's speed" "$speed" stty -F "$E2E_WORK/com3.line" speed

  check "$set: request 1" 0 send 1 "Café 25,00 €" "Räkna åäö ÅÄÖ"
  rows="$(pad20 "   Café 25,00 $euro")"$'\n'"$(pad20 "Räkna åäö ÅÄÖ")"
  expect "$set: request 1 on the display" "$rows" shown "$set" "$table"
  # Label/value rows are converted once, by the display's own table.
  check "$set: request 2" 0 send 2 "Crème brûlée" "95,00" "Summa €" "120,00"
  rows="$(pad20 "Crème brûlée   95,00")"$'\n'"$(pad20 "Summa $euro       120,00")"
  expect "$set: request 2 on the display" "$rows" shown "$set" "$table"
  stop_server
}

try_set "Epson kompatibel comport 3 /TECKEN=858" epson 437 9600 "€"
try_set "CD5220 kompatibel comport 3 /19200 /TECKEN=858" cd5220 858 19200 "€"
try_set "Logic Controls kompatibel comport 3 /TECKEN=850" lc 850 9600 " "
try_set "AEDEX kompatibel comport 3 / 4800 / tecken=858" aedex 858 4800 "€"
try_set "Epson kompatibel comport 3" epson 437 9600 " "

# A character table the server does not know: not connected, the failure box, the reason logged.
start_com_port 3
write_ini "[LCD]" "ID=CD5220 kompatibel comport 3 /TECKEN=1252"
start_server "$app"
for _ in $(seq 1 100); do probe boxes | grep -q '^Fel' && break; sleep 0.1; done
case "$(probe boxes)" in
  Fel*"Kunde inte ansluta till vovovozudar!"*) ;;
  *) fail "no failure box for an unknown table" ;;
esac
probe press-box Fel || fail "cannot press the failure box"
expect "why the display did not connect" 1 events_matching \
  'Display "CD5220 kompatibel comport 3 /TECKEN=1252" not connected: unknown character table /TECKEN=1252 \(437, 850, 858 or 865\)'
[ ! -s "$E2E_WORK/com3.bin" ] || fail "bytes reached a display that was not connected"
stop_server

finish
