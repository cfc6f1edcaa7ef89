#!/usr/bin/env bash
# A drawer on a network receipt printer ("NÄTSKRIVARE:<host>[:<port>]"): each drawer request
# connects to the printer's raw port (9100 unless given), sends the drawer kick ESC p m t1 t2 and
# nothing of the request's text, and closes the connection; the options choose the connector pin
# and the pulse. A printer that does not take the connection, or does not answer at all, costs the
# register nothing: the request is answered, no box opens, the log says why, and the server
# carries on. A printer by name (looked up on a thread of its own) and by an IPv6 address in
# brackets. Every printer here is a port of this machine's: 127.0.0.1 or ::1.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app
trap 'stop_printers; e2e_cleanup' EXIT

# A printer that is off: a port on 127.0.0.1 that never answers a connection (silent_port.pl: a
# listener whose full backlog makes the kernel drop every SYN); its port into $silent.
start_silent_printer() {
  perl "$E2E_SRC/tests/e2e/silent_port.pl" 127.0.0.1 >"$E2E_WORK/silent.port" \
    2>>"$E2E_WORK/silent.log" &
  printer_pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$E2E_WORK/silent.port" ] && break
    kill -0 "${printer_pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  silent=$(<"$E2E_WORK/silent.port")
  [ -n "$silent" ] || fail "no port that does not answer: $(cat "$E2E_WORK/silent.log")"
}
no_boxes() {
  e2e_checks=$((e2e_checks + 1))
  [ -z "$(probe boxes)" ] || fail "a message box is open: $(probe boxes)"
}
# exactly WHAT CONNECTIONS: the printer has had these connections and, a moment later, no more.
exactly() {
  local failures=$e2e_failures
  expect "$1" "$2" connections
  [ "$e2e_failures" = "$failures" ] || return 0
  sleep 0.3
  e2e_checks=$((e2e_checks + 1))
  [ "$(connections)" = "$2" ] || fail "$1: more followed: $(connections)"
}

# 1. A printer on a port of its own: the default kick, one connection per request.
port=$(free_port) || fail "no free port"
start_printer "$port"
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=NÄTSKRIVARE:127.0.0.1:$port"
start_server "$app"
check "a drawer request with text" 0 send 3 Hej Du
exactly "the kick, and the connection closed" 1b700019fa
expect "the drawer logged" 1 events_matching "Drawer on network printer 127\.0\.0\.1:$port opened"
check "a second drawer request" 0 send 3
exactly "a connection for each request" "1b700019fa|1b700019fa"
no_boxes
stop_server
stop_printers

# 2. The printer's standard port, pin 5 and a pulse of 100 ms on, 400 ms off.
if listening 9100; then
  fail "something else listens on port 9100 here: the default port cannot be tested"
else
  start_printer 9100
  start_com_port 4
  write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" \
    "ID=NÄTSKRIVARE/STIFT5/PULS=100-400:127.0.0.1"
  start_server "$app"
  check "a drawer request, pin 5" 0 send 3
  exactly "the kick for pin 5 and the pulse on port 9100" 1b700132c8
  stop_server
  stop_printers
fi

# 3. Nothing listens on the printer's port.
rm -f "$app/kelvovfd.log"
closed=$(free_port) || fail "no free port"
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=NÄTSKRIVARE:127.0.0.1:$closed"
start_server "$app"
check "a drawer request to a closed port" 0 send 3
expect "why the drawer did not open" 1 \
  events_matching "Drawer on network printer 127\.0\.0\.1:$closed not opened: .+"
no_boxes
check "rows after it" 0 send 1 Efter Felet
expect "the mirror after it" "Efter|Felet" mirror
check "another drawer request" 0 send 3
expect "each failure logged" 2 \
  events_matching "Drawer on network printer 127\.0\.0\.1:$closed not opened: .+"
e2e_checks=$((e2e_checks + 1))
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"
stop_server

# 4. A printer that does not answer at all: given up within the limit, and the log says so.
rm -f "$app/kelvovfd.log"
start_silent_printer
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=NÄTSKRIVARE:127.0.0.1:$silent"
start_server "$app"
check "a drawer request to a printer that does not answer" 0 send 3
where="127\.0\.0\.1:$silent"
expect "the printer given up" 1 events_matching \
  "Drawer on network printer $where not opened: connecting to $where: no answer within 300 ms"
no_boxes
check "rows after it" 0 send 1 Efter Tystnaden
expect "the mirror after it" "Efter|Tystnaden" mirror
stop_server
stop_printers

# 5. A printer by name, looked up on a thread of its own ("localhost": this machine's hosts file,
# no name server).
port=$(free_port) || fail "no free port"
start_printer "$port"
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=NÄTSKRIVARE:localhost:$port"
start_server "$app"
check "a drawer request to a printer by name" 0 send 3
exactly "the kick through the name" 1b700019fa
expect "the drawer logged by its name" 1 \
  events_matching "Drawer on network printer localhost:$port opened"
stop_server
stop_printers

# 6. A printer at an IPv6 address, in brackets (the loopback ::1).
port=$(free_port ::1) || fail "no free port"
start_printer "$port" ::1
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=NÄTSKRIVARE:[::1]:$port"
start_server "$app"
check "a drawer request to [::1]" 0 send 3
exactly "the kick over IPv6" 1b700019fa
expect "the drawer logged with its address in brackets" 1 \
  events_matching "Drawer on network printer \[::1\]:$port opened"
stop_server
stop_printers

finish
