#!/usr/bin/env bash
# An OPOS cash drawer ("OPOS:<device name>", the control registered as "OPOS.CashDrawer"): the
# device is opened once and kept open; each drawer request claims it, enables it, opens the
# drawer, keeps it claimed and enabled while it reads DrawerOpened until the drawer is closed (the
# till's status follows within 2 s), then disables and releases it; "Avsluta" closes it. Without the control, with the device
# claimed by another program, or when the control's code faults, the register has its answer, no
# box opens, the log says why and the server carries on; a control that faulted is left alone and
# the next request makes a new one.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app
control="$E2E_BIN/stand-in/StandInCashDrawer.dll"
export KELVO_OPOS_DRAWER_LOG="$E2E_WORK/drawer.log" KELVO_OPOS_DRAWER_STATE="$drawer_state_file"
: >"$KELVO_OPOS_DRAWER_LOG"
trap 'wine regsvr32 /u "$control" >/dev/null 2>&1 || true; e2e_cleanup' EXIT
# The control's calls since the log was last emptied, "|" between them; readings of ResultCode and
# DrawerOpened left out.
calls() { grep -v -e '^ResultCode ' -e '^DrawerOpened ' "$KELVO_OPOS_DRAWER_LOG" | paste -sd '|'; }
# How many readings of DrawerOpened the log has that match the extended regular expression.
readings() { grep -cEx "DrawerOpened $1" "$KELVO_OPOS_DRAWER_LOG" || true; }
no_boxes() {
  e2e_checks=$((e2e_checks + 1))
  [ -z "$(probe boxes)" ] || fail "a message box is open: $(probe boxes)"
}
server_alive() {
  e2e_checks=$((e2e_checks + 1))
  kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"
}
web=$(free_port) || fail "no free port"
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=OPOS:Kassa" \
  "[WEBB]" "Port=$web" "Adress=127.0.0.1"

# 1. No control on this till.
wine regsvr32 /u "$control" >/dev/null 2>&1 || true
start_server "$app"
check "a drawer request without the control" 0 send 3
expect "why the drawer did not open" 1 events_matching 'OPOS drawer "Kassa" not opened: .+'
no_boxes
check "rows after it" 0 send 1 Utan Kontroll
expect "the mirror after it" "Utan|Kontroll" mirror
stop_server

# 2. The control: one opening, then claim, enable, open, disable, release for every request; the
# drawer watched while the device is enabled, open then closed by hand.
wine regsvr32 "$control" >/dev/null 2>&1 || fail "the stand-in control did not register"
rm -f "$app/kelvovfd.log"
start_com_port 4
start_server "$app"
set_drawer open
check "a drawer request" 0 send 3 Hej Du
within "the drawer seen open" 2000 '"open"' till_status "$web" drawer.state
expect "the device kept while the drawer is open" \
  "Open(Kassa) 0|ClaimDevice(1000) 0|DeviceEnabled=1 0|OpenDrawer 0" calls
set_drawer closed
within "the drawer seen closed" 2000 '"closed"' till_status "$web" drawer.state
request_calls="ClaimDevice(1000) 0|DeviceEnabled=1 0|OpenDrawer 0|DeviceEnabled=0 0|ReleaseDevice 0"
expect "the control's calls" "Open(Kassa) 0|$request_calls" calls
e2e_checks=$((e2e_checks + 1))
[ "$(readings '1')" -ge 1 ] && [ "$(readings '0')" -ge 1 ] && [ "$(readings '.* not enabled')" = 0 ] ||
  fail "DrawerOpened read open, then closed, only while enabled: $(grep '^DrawerOpened' "$KELVO_OPOS_DRAWER_LOG" | paste -sd '|')"
expect "the drawer logged" 1 events_matching 'OPOS drawer "Kassa" opened'
: >"$KELVO_OPOS_DRAWER_LOG"
check "a second drawer request" 0 send 3
expect "the second request does not open the device again" "$request_calls" calls
expect "both drawers logged" 2 events_matching 'OPOS drawer "Kassa" opened'
no_boxes
: >"$KELVO_OPOS_DRAWER_LOG"
icon_menu down down return  # "Avsluta"
for _ in $(seq 1 100); do kill -0 "$e2e_server_pid" 2>/dev/null || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
kill -0 "$e2e_server_pid" 2>/dev/null && fail "Avsluta did not end the server"
e2e_server_pid=""
expect "Avsluta closes the device" "Close 0" calls
stop_server

# 3. The device claimed by another program.
rm -f "$app/kelvovfd.log"
: >"$KELVO_OPOS_DRAWER_LOG"
start_com_port 4
KELVO_OPOS_DRAWER_CLAIMED=1 start_server "$app"
check "a drawer request to a claimed device" 0 send 3
expect "why the drawer did not open" 1 \
  events_matching 'OPOS drawer "Kassa" not opened: claimed by another program'
e2e_checks=$((e2e_checks + 1))
! grep -q '^OpenDrawer' "$KELVO_OPOS_DRAWER_LOG" || fail "the drawer was opened unclaimed: $(calls)"
no_boxes
check "rows after it" 0 send 1 Upptagen Kassa
expect "the mirror after it" "Upptagen|Kassa" mirror
stop_server

# 4. A control whose OpenDrawer faults: the fault is logged once, the control is not called again,
#    and the next request makes a new control, which opens the device anew.
rm -f "$app/kelvovfd.log"
: >"$KELVO_OPOS_DRAWER_LOG"
start_com_port 4
KELVO_OPOS_DRAWER_FAULT=1 start_server "$app"
faulted="Open(Kassa) 0|ClaimDevice(1000) 0|DeviceEnabled=1 0|OpenDrawer fault"
check "a drawer request the control faults on" 0 send 3
expect "the control's calls up to the fault" "$faulted" calls
expect "the fault logged" 1 events_matching 'OPOS drawer "Kassa" not opened: .*0xC0000005.*'
server_alive
no_boxes
check "rows after the fault" 0 send 1 Efter Felet
expect "the mirror after the fault" "Efter|Felet" mirror
e2e_checks=$((e2e_checks + 1))
[ "$(calls)" = "$faulted" ] || fail "the faulted control was called again: $(calls)"
: >"$KELVO_OPOS_DRAWER_LOG"
check "a drawer request after the fault" 0 send 3
expect "a new control, opened anew" "$faulted" calls
expect "the second fault logged" 2 events_matching 'OPOS drawer "Kassa" not opened: .*0xC0000005.*'
server_alive
no_boxes
: >"$KELVO_OPOS_DRAWER_LOG"
stop_server
e2e_checks=$((e2e_checks + 1))
[ ! -s "$KELVO_OPOS_DRAWER_LOG" ] || fail "a faulted control was called at the end: $(calls)"

finish
