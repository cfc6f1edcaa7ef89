#!/usr/bin/env bash
# The drawer's state after an opening, on a receipt printer that answers the status request for
# its drawer connector (DLE EOT 1; printer_standin.pl, whose drawer the test opens and closes):
#   1. A network printer ("NÄTSKRIVARE:"), pin 3 high while open (the default): the till's status
#      says "open" within 2 s of the drawer opening and "closed" within 2 s of its closing; a
#      drawer left open longer than "Larm=" gives one warning, and its closing one event, in the
#      log and in the Event Log; the printer sees only short connections, a status request or the
#      kick each, and none once the drawer is closed.
#   2. The same printer with the drawer's switch the other way round ("/OPPEN=LÅG"); then it stops
#      answering while the open drawer is watched: the state is unknown, said once in the log.
#   3. A printer on a COM port ("SERIELL:"), asked on the line the kick went out on.
# (An OPOS drawer's state is in opos_drawer_test.sh, a spooler printer's in
# printer_drawer_test.sh.)
. "$(dirname "$0")/lib.sh" "$1"

prepare_app
trap 'stop_printers; e2e_cleanup' EXIT
web=$(free_port) || fail "no free port"
drawer_state() { till_status "$web" drawer.state; }
open_since() { till_status "$web" drawer.openSince; }
# serve_drawer KIND: the server started anew with the drawer kind given, a left-open alarm after
# 3 s, the web page's status on $web and the Event Log traced.
serve_drawer() {
  start_com_port 4
  write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=$1" "Larm=3" \
    "[WEBB]" "Port=$web" "Adress=127.0.0.1"
  WINEDEBUG=-all,fixme+advapi,+eventlog start_server "$app"
}
# The printer's connections so far, one a line: "MS HEX".
printer_connections() { cat "$E2E_WORK/drawer-printer.log"; }
# short_connections KICKS: once the printer is stopped (a connection still open would be logged
# "unclosed"), it has had only short connections, each the kick or a status request, the kick of
# each of the KICKS openings first.
short_connections() {
  echo "The printer's connections (ms, bytes):"
  printer_connections | paste -sd ' ' | fold -w 100
  e2e_checks=$((e2e_checks + 4))
  [ "$(printer_connections | awk '$1 >= 1000 || NF != 2' | wc -l)" = 0 ] ||
    fail "connections held a second or more, or left open: $(printer_connections | awk '$1 >= 1000 || NF != 2')"
  [ "$(printer_connections | awk '$2 != "1b700019fa" && $2 != "100401"' | wc -l)" = 0 ] ||
    fail "connections with other bytes: $(printer_connections | awk '$2 != "1b700019fa" && $2 != "100401"')"
  [ "$(printer_connections | head -1 | cut -d' ' -f2)" = 1b700019fa ] ||
    fail "the printer was asked before the kick: $(printer_connections | head -1)"
  [ "$(printer_connections | grep -c ' 1b700019fa$')" = "$1" ] ||
    fail "not one kick for each of the $1 requests"
}
# no_more_requests WHY: the printer is asked no more (its last connection's line given time to
# come first).
no_more_requests() {
  local asked
  sleep 0.5
  asked=$(printer_connections | wc -l)
  sleep 2
  e2e_checks=$((e2e_checks + 1))
  [ "$(printer_connections | wc -l)" = "$asked" ] || fail "the printer is still asked $1"
}
# open_and_close WHAT: a drawer request with the drawer springing open, then closed by hand; the
# till's status follows each within 2 s. (The stand-in's drawer is opened just before the request:
# nothing asks the printer before the kick, and the first status request waits a second after it.)
open_and_close() {
  set_drawer open
  check "$1: a drawer request" 0 send 3
  within "$1: open" 2000 '"open"' drawer_state
  set_drawer closed
  within "$1: closed" 2000 '"closed"' drawer_state
}

# 1. A network printer, pin 3 high while the drawer is open.
port=$(free_port) || fail "no free port"
drawer="Drawer on network printer 127\.0\.0\.1:$port"
start_drawer_printer "$port"
serve_drawer "NÄTSKRIVARE:127.0.0.1:$port"
expect "unknown before any opening" '"unknown"|null' till_status "$web" drawer.state drawer.openSince

set_drawer open
check "a drawer request" 0 send 3
within "the drawer seen open" 2000 '"open"' drawer_state
e2e_checks=$((e2e_checks + 1))
[[ "$(open_since 2>/dev/null)" =~ ^\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\"$ ]] ||
  fail "no time since when it is open: [$(open_since 2>&1)]"
expect "the drawer open, logged once" 1 events_matching "$drawer is open"
expect "left open past the alarm, logged" 1 events_matching "$drawer left open for [0-9]+ seconds"
expect "left open, told to the Event Log" 1 traced_count 0x800004b5
expect "still open after the warning" '"open"' drawer_state

set_drawer closed
within "the drawer seen closed" 2000 '"closed"|null' till_status "$web" drawer.state drawer.openSince
expect "closed after the warning, logged" 1 \
  events_matching "$drawer closed, open for [0-9]+ seconds in all"
expect "closed after the warning, told to the Event Log" 1 traced_count 0x400004b6
expect "one closing event, not two" 0 events_matching "$drawer closed after [0-9]+ seconds"
no_more_requests "after the drawer closed"
stop_server
stop_printers
short_connections 1
# The Event Log heard of the drawer left open and of its closing, once each, and of nothing else
# the watch saw: the drawer seen open or closed is no news there while the drawer has not failed.
e2e_checks=$((e2e_checks + 1))
told=$(for id in 0x800004b5 0x400004b6 0x400004b3 0x400004b4; do traced_count $id; done |
  paste -sd '|')
[ "$told" = "1|1|0|0" ] || fail "the Event Log's left open, closed after it, open, closed: $told"

# 2. The drawer's switch the other way round: pin 3 low while the drawer is open. Then the printer
# stops answering while the open drawer is watched.
port=$(free_port) || fail "no free port"
drawer="Drawer on network printer 127\.0\.0\.1:$port"
start_drawer_printer "$port" low
rm -f "$app/kelvovfd.log"
serve_drawer "NÄTSKRIVARE/OPPEN=LÅG:127.0.0.1:$port"
open_and_close "pin 3 low while open"

set_drawer open
check "a drawer request, the printer answering at first" 0 send 3
within "the drawer seen open again" 2000 '"open"' drawer_state
set_drawer silent
within "the printer's silence logged" 8000 1 \
  events_matching "$drawer state unknown: no answer to 3 status requests: .+"
expect "the state unknown" '"unknown"|null' till_status "$web" drawer.state drawer.openSince
no_more_requests "after it stopped answering"
expect "the silence logged once" 1 \
  events_matching "$drawer state unknown: no answer to 3 status requests: .+"
stop_server
stop_printers
short_connections 2

# 3. A printer on COM3: asked on the line the kick went out on.
start_com_printer 3
serve_drawer "SERIELL:COM3"
open_and_close "a printer on COM3"
stop_server  # the line's end: the stand-in logs what it got
com3_bytes() { cut -d' ' -f2 "$E2E_WORK/com3-printer.log"; }
wait_for_output 1 grep -c . "$E2E_WORK/com3-printer.log" || true
e2e_checks=$((e2e_checks + 1))
[[ "$(com3_bytes)" =~ ^1b700019fa(100401)+$ ]] ||
  fail "COM3 got more than the kick and then status requests: [$(com3_bytes)]"

finish
