#!/usr/bin/env bash
# A drawer behind a COM port ("SERIELL:COMn", a receipt printer or a drawer trigger on the line):
# each drawer request writes the drawer kick ESC p m t1 t2 to the port and nothing of the
# request's text, on a line set to 9600 bits per second, 8 data bits, no parity, one stop bit and
# no handshake, unless the kind names another speed; its options choose the connector pin and the
# pulse. The display's own port gets none of it. A COM port that cannot be opened costs the
# register nothing: the request is answered, no box opens, the log says why, and the server
# carries on.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app
# COM3's bytes in hex, without the status requests (10 04 01) of the drawer's watch after each
# kick, which the line also carries.
com3_hex() { xxd -p -c 1 "$E2E_WORK/com3.bin" | paste -sd ' ' | sed 's/10 04 01//g' | tr -d ' '; }
com4_bytes() { stat -c %s "$E2E_WORK/com4.bin"; }
# The line's settings as the program left them: speed, parity, data bits, stop bits, handshake.
line_settings() {
  local line="$E2E_WORK/com3.line"
  echo "$(stty -F "$line" speed)" \
    "$(stty -F "$line" -a | tr ' ;' '\n' | grep -xE -- '-?(parenb|cs[5-8]|cstopb|crtscts)' |
      paste -sd ' ')"
}
no_boxes() {
  e2e_checks=$((e2e_checks + 1))
  [ -z "$(probe boxes)" ] || fail "a message box is open: $(probe boxes)"
}
# exactly WHAT HEX: COM3 got these bytes and, a moment later, still no more.
exactly() {
  local failures=$e2e_failures
  expect "$1" "$2" com3_hex
  [ "$e2e_failures" = "$failures" ] || return 0
  sleep 0.3
  e2e_checks=$((e2e_checks + 1))
  [ "$(com3_hex)" = "$2" ] || fail "$1: more bytes followed: $(com3_hex)"
}

# 1. The default kick, at the default speed, once per request.
start_com_port 3
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=SERIELL:COM3"
start_server "$app"
com4_at=$(com4_bytes)
check "a drawer request with text" 0 send 3 Hej Du
exactly "the kick on COM3" 1b700019fa
e2e_checks=$((e2e_checks + 1))
[ "$(line_settings)" = "9600 -parenb cs8 -cstopb -crtscts" ] ||
  fail "the line's settings: [$(line_settings)]"
expect "the drawer logged" 1 events_matching 'Drawer on COM3 opened'
check "a second drawer request" 0 send 3
exactly "two kicks on COM3" 1b700019fa1b700019fa
expect "both drawers logged" 2 events_matching 'Drawer on COM3 opened'
e2e_checks=$((e2e_checks + 1))
[ "$(com4_bytes)" = "$com4_at" ] || fail "the display's port got bytes of the drawer requests"
no_boxes
stop_server

# 2. Another speed, pin 5 and a pulse of 100 ms on, 400 ms off (the printer counts in 2 ms).
start_com_port 3
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" \
  "ID=SERIELL/19200/STIFT5/PULS=100-400:COM3"
start_server "$app"
check "a drawer request, pin 5" 0 send 3
exactly "the kick for pin 5 and the pulse" 1b700132c8
e2e_checks=$((e2e_checks + 1))
[ "$(line_settings)" = "19200 -parenb cs8 -cstopb -crtscts" ] ||
  fail "the line's settings: [$(line_settings)]"
stop_server

# 3. A COM port that does not exist.
rm -f "$app/kelvovfd.log" "$WINEPREFIX/dosdevices/com9"
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=SERIELL:COM9"
start_server "$app"
check "a drawer request to a missing port" 0 send 3
expect "why the drawer did not open" 1 \
  events_matching 'Drawer on COM9 not opened: Opening COM9: Error [0-9]+: .+'
no_boxes
check "rows after it" 0 send 1 Efter Felet
expect "the mirror after it" "Efter|Felet" mirror
e2e_checks=$((e2e_checks + 1))
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"
stop_server

finish
