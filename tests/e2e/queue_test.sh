#!/usr/bin/env bash
# The register never waits for a device. A request is answered before any work on it starts;
# display requests that arrive while the display works wait, and a burst ends on its newest rows on
# the display and the mirror; a drawer request opens the drawer at once, also while an OPOS display
# is still being connected, and the drawers asked for open before the program ends.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
drawer_log="$app/VctDrawUPV5500.log"
drawer_calls() { [ -e "$drawer_log" ] && tr -d '\r' <"$drawer_log" | paste -sd '|'; }
no_fel_box() {
  e2e_checks=$((e2e_checks + 1))
  ! probe boxes | grep -q '^Fel' || fail "$1"
}

# 1. No OPOS control on this till: the display "Unit1" is tried 20 times (about 4 s) before the
#    failure box. A drawer request meanwhile opens the drawer at once.
wine regsvr32 /u "$E2E_BIN/stand-in/StandInLineDisplay.dll" >/dev/null 2>&1 || true
write_ini "[LCD]" "ID=Unit1" "[CASHDRAWER]" "ID=SHARPUPV5500D2"
(cd "$app" && exec wine ./kelvovfd.exe) >"$E2E_WORK/server.log" 2>&1 &
e2e_server_pid=$!
probe wait-window TF_Veridazudavuravu 15000 || fail "the server window did not appear"
check "a drawer request while the display connects" 0 send 3
expect "the drawer during the connection's attempts" "OpenDrawer(2)" drawer_calls
no_fel_box "the drawer waited for the connection's attempts to end"
for _ in $(seq 1 100); do probe boxes | grep -q '^Fel' && break; sleep 0.1; done
probe press-box Fel || fail "no failure box after the attempts: [$(probe boxes)]"
stop_server

# 2. An OPOS display whose every row write takes 600 ms.
wine regsvr32 "$E2E_BIN/stand-in/StandInLineDisplay.dll" >/dev/null 2>&1 ||
  fail "the stand-in control did not register"
export KELVO_OPOS_LOG="$E2E_WORK/opos.log" KELVO_OPOS_SLOW_MS=600
: >"$KELVO_OPOS_LOG"
write_ini "[LCD]" "ID=Kelvo OPOS" "[CASHDRAWER]" "ID=Används ej"
start_server "$app"
written() { grep -c "$1" "$KELVO_OPOS_LOG" || true; }
last_rows() { grep '^DisplayTextAt.* 0 |' "$KELVO_OPOS_LOG" | tail -n 1 | cut -d' ' -f3-; }

# The answer comes before the device has written anything of the request.
check "a request to a slow display" 0 send 1 Sakta Rad
e2e_checks=$((e2e_checks + 1))
[ "$(written Sakta)" = 0 ] || fail "the register waited for the display: $(grep Sakta "$KELVO_OPOS_LOG")"
# A burst sent back to back while the display works (each request takes it 2.5 s): the rows shown
# follow the order sent, waiting ones collapse to the newest (the first two of the burst both
# arrive while "Sakta" is being written, so at least one of them is never shown), and the display
# and the mirror end on the third.
check "first of a burst" 0 send 1 Ett A
check "second of a burst" 0 send 1 Tva B
check "third of a burst" 0 send 1 Tre C
expect "the control's last rows" "|Tre                 |C                   |" last_rows
expect "the mirror" "Tre|C" mirror
shown_in_order() {
  grep -o '^DisplayTextAt(0,0,[A-Za-z]*,0) 0' "$KELVO_OPOS_LOG" | cut -d, -f3 | paste -sd ' '
}
e2e_checks=$((e2e_checks + 1))
case "$(shown_in_order)" in
  "Kelvo Sakta Tre" | "Kelvo Sakta Ett Tre" | "Kelvo Sakta Tva Tre") ;;
  *) fail "the rows shown, in order: [$(shown_in_order)]" ;;
esac
stop_server
unset KELVO_OPOS_SLOW_MS

# 3. A drawer library that holds each call for a second: "Avsluta" right after two drawer requests
#    still opens both before the program ends.
rm -f "$drawer_log"
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=SHARPUPV5500D1"
KELVO_DRAWER_HOLD_MS=1000 start_server "$app"
check "first drawer request" 0 send 3
check "second drawer request" 0 send 3
icon_menu down down return  # "Avsluta"
for _ in $(seq 1 100); do kill -0 "$e2e_server_pid" 2>/dev/null || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
kill -0 "$e2e_server_pid" 2>/dev/null && fail "Avsluta did not end the server"
e2e_server_pid=""
expect "the drawers opened before the end" "OpenDrawer(1)|OpenDrawer(1)" drawer_calls

finish
