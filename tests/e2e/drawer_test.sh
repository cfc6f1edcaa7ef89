#!/usr/bin/env bash
# A drawer request (code 3) with the drawer kind SHARPUPV5500D2 calls OpenDrawer(2) of the Sharp
# drawer library VctDrawUPV5500.DLL beside the program, once per request, with the display
# connected and after its connection failed. Without the library the program starts, the request
# does nothing but say why in the log, nothing is shown and the server keeps answering.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
calls="$app/VctDrawUPV5500.log"  # the stand-in library logs its calls beside itself


# The calls the library has logged, joined by "|".
logged_calls() { [ -e "$calls" ] && tr -d '\r' <"$calls" | paste -sd '|'; }
# expect_calls LINES: the library has logged exactly these calls (within 5 s: the register has its
# answer before the drawer opens).
expect_calls() { expect "the drawer library's calls" "$1" logged_calls; }

no_boxes() {
  local boxes
  boxes=$(probe boxes)
  e2e_checks=$((e2e_checks + 1))
  [ -z "$boxes" ] || fail "a message box is open: $boxes"
}

# 1. The display connected.
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=SHARPUPV5500D2"
start_server "$app"
check "drawer request" 0 send 3
expect_calls "OpenDrawer(2)"
check "drawer request with text" 0 send 3 Hej Du
expect_calls "OpenDrawer(2)|OpenDrawer(2)"
no_boxes
stop_server

# 2. After the display connection failed: the failure box, then the drawer still opens.
rm -f "$calls" "$WINEPREFIX/dosdevices/com9"
write_ini "[LCD]" "ID=Epson kompatibel comport 9" "[CASHDRAWER]" "ID=SHARPUPV5500D2"
start_server "$app"
for _ in $(seq 1 100); do probe boxes | grep -q '^Fel' && break; sleep 0.1; done
probe press-box Fel || fail "no failure box: [$(probe boxes)]"
for _ in $(seq 1 50); do [ -z "$(probe boxes)" ] && break; sleep 0.1; done
check "drawer request with the display inactive" 0 send 3
expect_calls "OpenDrawer(2)"
stop_server

# 3. No library: the program starts, and drawer requests do nothing.
rm -f "$calls" "$app/VctDrawUPV5500.DLL"
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=SHARPUPV5500D2"
start_server "$app"
check "drawer request without the library" 0 send 3
check "again" 0 send 3
check "still answering" 0 send 1 Kelvo Vovovozudar
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"
no_boxes
expect_calls ""
expect "each request without the library logged once, with why" 2 \
  events_matching 'Sharp drawer 2 not opened: the drawer library or its OpenDrawer is missing'

finish
