#!/usr/bin/env bash
# A drawer on a receipt printer installed in Windows ("SKRIVARE:<queue>"): each drawer request
# sends the printer the drawer kick ESC p m t1 t2 and nothing else, as one raw job, with the pin
# and pulse that the options give; the cash register never waits for the spooler, not even one
# that has stopped answering; a printer that is not installed opens nothing and shows nothing,
# and the log says why. The drawer field's list offers the installed printers after the fixed
# kinds, and one chosen there is in force for the next drawer request.
#
# The printers are the test environment's CUPS queues "Kvitto" and "Kök" (scripts/wine-env.sh),
# whose jobs are read back byte for byte.
. "$(dirname "$0")/lib.sh" "$1"

WINDOW=TF_Veridazudavuravu

# Each job a queue has received, in hexadecimal, oldest first, joined by "|".
queue_jobs() {
  local job
  cups_private_jobs "$1" | while read -r job; do xxd -p "$job" | tr -d '\n' && echo; done |
    paste -sd '|'
}
for queue in Kvitto Kök; do rm -f "$CUPS_PRIVATE_DIR/capture/$queue/"{job-*,jobs.log}; done
# A scheduler left frozen by a failed check would hold every later test's printing.
trap 'cups_private_thaw 2>/dev/null || true; e2e_cleanup' EXIT

no_boxes() {
  local boxes
  boxes=$(probe boxes)
  e2e_checks=$((e2e_checks + 1))
  [ -z "$boxes" ] || fail "a message box is open: $boxes"
}
# expect_log WHAT PATTERN: the log has one event that matches PATTERN (grep -E) as a whole.
expect_log() { expect "$1" 1 events_matching "$2"; }

# The server started anew with the drawer kind given, a display on COM3 and the till's status on
# the web page's port $web.
web=$(free_port) || fail "no free port"
serve_with() {
  stop_server
  start_com_port 3
  write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=$1" \
    "[WEBB]" "Port=$web" "Adress=127.0.0.1"
  start_server "$app"
}

prepare_app

# 1. The kick alone, whatever text came with the request: pin 2, 50 ms on, 500 ms off.
serve_with SKRIVARE:Kvitto
check "drawer request with text" 0 send 3 "Kvitto nr 12" "Tack för köpet"
expect "the default kick as one job" "1b700019fa" queue_jobs Kvitto
# The name an operator finds the job by in the printer's queue.
expect "the job's name" "Kassalåda" bash -c "cut -f4 '$CUPS_PRIVATE_DIR/capture/Kvitto/jobs.log'"
expect_log "the drawer in the log" 'Drawer on printer "Kvitto" opened'
# The spooler tells nothing of the drawer: its state stays unknown after the opening, also when a
# printer that answers would have been asked twice.
sleep 2
expect "the drawer's state, never guessed" '1|"unknown"|null' \
  till_status "$web" drawer.opened drawer.state drawer.openSince

# 2. The options: pin 5, 100 ms on, 400 ms off (steps of 2 ms: 0x32, 0xC8).
serve_with SKRIVARE/STIFT5/PULS=100-400:Kvitto
check "drawer request with options" 0 send 3
expect "the kick on pin 5 with the pulse given" "1b700019fa|1b700132c8" queue_jobs Kvitto

# 3. A spooler that no longer answers holds no request: a drawer request and a display request
# while it is frozen are both answered and the rows shown; the kick goes out once it answers.
cups_private_freeze
check "drawer request, spooler frozen" 0 send 3
check "display request, spooler frozen" 0 send 1 "Hej" "Du"
expect "the rows while the spooler is frozen" "Hej|Du" mirror
cups_private_thaw
expect "the kick once the spooler answers" "1b700019fa|1b700132c8|1b700132c8" queue_jobs Kvitto
no_boxes

# 4. A printer that is not installed: the request is answered, nothing is shown, the server goes
# on serving, and the log says why.
serve_with SKRIVARE:Borta
check "drawer request to a printer not installed" 0 send 3
expect_log "the reason in the log" 'Drawer on printer "Borta" not opened: OpenPrinter: Error 1801: .+'
check "display request after it" 0 send 1 "Efter" "Borta"
expect "the rows after it" "Efter|Borta" mirror
no_boxes
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"

# 5. The drawer field's list: the fixed kinds, then each installed printer, also when the panel is
# opened again; the one chosen there opens the next drawer.
serve_with "Används ej"
open_window
list="Används ej|OLIVETTI|OLIVETTIVX|SHARPUPV5500D1|SHARPUPV5500D2|SKRIVARE:Kvitto|SKRIVARE:Kök"
drawer_list() { probe combo-list $WINDOW 1; }
open_settings
expect "the drawer list" "$list" drawer_list
keys alt+t
open_settings
expect "the drawer list when the panel opens again" "$list" drawer_list
drop_list 99
# The window and the list, which reaches below it: seven entries of 15 pixels under the box.
read -r x y w _ <<<"$(probe rect $WINDOW)"
read -r _ list_top <<<"$(combo_origin 99)"
screenshot drawer-list "${w}x$((list_top + 23 + 7 * 15 + 12 - y))+$x+$y"
choose_dropped 99 6
expect "the printer chosen" "Edit:SKRIVARE:Kök" focus
keys alt+t
check "drawer request after choosing" 0 send 3
expect "the kick on the printer chosen" "1b700019fa" queue_jobs Kök
expect_log "the chosen printer in the log" 'Drawer on printer "Kök" opened'
expect "no other job on Kvitto" "1b700019fa|1b700132c8|1b700132c8" queue_jobs Kvitto

finish
