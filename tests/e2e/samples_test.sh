#!/usr/bin/env bash
# The sample senders of the integration guide, run as a till runs them: without a server both say
# so and fail; with a serial display send_rows shows its two rows, and till_session's welcome,
# item with total and drawer request reach the display and the drawer library, in that order.
. "$(dirname "$0")/lib.sh" "$1"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

samples="$E2E_BIN/samples"
prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
calls="$app/VctDrawUPV5500.log"  # the stand-in library logs its calls beside itself

# What the display shows, "row 1|row 2", and every text it was sent, in order.
display() { "$VFD_SIM" --decode "$E2E_WORK/com4.bin" | paste -sd '|'; }
texts() {
  "$VFD_SIM" --log --decode "$E2E_WORK/com4.bin" 2>&1 >/dev/null |
    sed -n 's/^text "\(.*\)"$/\1/p' | paste -sd '|'
}
said() { grep -q "$1" "$E2E_WORK/err" || fail "$2 did not say [$1]: [$(cat "$E2E_WORK/err")]"; }

# 1. No server: nothing to send to.
check "send_rows without a server" 1 wine "$samples/send_rows.exe"
said "not running" send_rows
check "till_session without a server" 3 wine "$samples/till_session.exe"
said "not running" till_session

# 2. A serial display on COM4 and the Sharp drawer 1.
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=SHARPUPV5500D1"
start_server "$app"

check "send_rows" 0 wine "$samples/send_rows.exe"
expect "the display after send_rows" "Hej                 |Välkommen åter      " display
expect "the mirror after send_rows" "Hej|Välkommen åter" mirror

check "till_session" 0 wine "$samples/till_session.exe"
expect "the display after till_session" "Kaffe          25,00|Summa          25,00" display
expect "the mirror after till_session" "Kaffe 25,00|Summa 25,00" mirror
expect "every text on the display, in order" \
  "Kelvo|Vovovozudar|Hej|Välkommen åter|Välkommen!|Kassa 1|Kaffe          25,00|Summa          25,00" \
  texts
expect "the drawer opened once" "OpenDrawer(1)" bash -c "tr -d '\\r' <'$calls'"

finish
