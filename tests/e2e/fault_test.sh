#!/usr/bin/env bash
# A fault inside a vendor's code does not end the server: with a drawer library whose OpenDrawer
# writes through a null pointer, a drawer request is answered (silently, as every drawer request),
# and the requests after it are shown on the display. The diagnostic log kelvovfd.log beside
# KELVOVFD.INI records the start, the configuration, the display's connection and the fault, and
# none of the requests' texts. A log that cannot be written costs nothing. A fault inside an OPOS
# control ends its request with the standard error report (the register has its answer while the
# box is still open), and the control is not called again.
. "$(dirname "$0")/lib.sh" "$1"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
log="$app/kelvovfd.log"

rows() { "$VFD_SIM" --decode "$E2E_WORK/com3.bin" | sed 's/ *$//' | paste -sd '|'; }
no_boxes() {
  e2e_checks=$((e2e_checks + 1))
  [ -z "$(probe boxes)" ] || fail "a message box is open: $(probe boxes)"
}
# logged PATTERN: a line of the log (read as code page 1252) matches the extended regular expression.
logged() {
  e2e_checks=$((e2e_checks + 1))
  iconv -f CP1252 -t UTF-8 "$log" | grep -Eq "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]{12}  $1"$'\r'"?$" ||
    fail "the log has no line matching [$1]: $(cat "$log" 2>/dev/null | tr -d '\r' | tail -n 12)"
}

# 1. The fault, and everything after it.
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=SHARPUPV5500D1"
KELVO_DRAWER_FAULT=1 start_server "$app"
check "drawer request whose library faults" 0 send 3
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server ended at the fault"
check "two rows after the fault" 0 send 1 Kaffe Tack
expect "the display after the fault" "Kaffe|Tack" rows
check "label/value rows after the fault" 0 send 2 Summa 43,50 Kontant 50,00
expect "the display" "Summa          43,50|Kontant        50,00" rows
expect "the mirror" "Summa 43,50|Kontant 50,00" mirror
check "a second faulting drawer request" 0 send 3
check "and rows again" 0 send 1 Hej Igen
expect "the display after the second fault" "Hej|Igen" rows
no_boxes
expect "the library was called twice" "OpenDrawer(1)|OpenDrawer(1)" \
  bash -c "tr -d '\r' <'$app/VctDrawUPV5500.log' | paste -sd '|'"
stop_server

logged "Started kelvovfd [0-9]+\.[0-9]+\.[0-9]+: .*kelvovfd\.exe"
logged "Configuration loaded from .*KELVOVFD\.INI: \[LCD\] ID=Epson kompatibel comport 3, Div_FastC1=N, Div_FastC2=N; \[CASHDRAWER\] ID=SHARPUPV5500D1"
logged 'Display "Epson kompatibel comport 3" connected'
logged "Sharp drawer 1 not opened: OpenDrawer avbröts: fel 0xC0000005 i leverantörens kod på adress 0x[0-9A-F]{8}"
logged "Ended"
e2e_checks=$((e2e_checks + 1))
if grep -Eq "Kaffe|Tack|Summa|43,50|Kontant|Hej|Igen" "$log"; then
  fail "the log holds request texts: $(tr -d '\r' <"$log")"
fi
e2e_checks=$((e2e_checks + 1))
lines=$(wc -l <"$log")
[ "$lines" -le 12 ] || fail "the log has $lines lines for one session: one per request?"
mkdir -p "$E2E_ARTIFACTS" && cp "$log" "$E2E_ARTIFACTS/fault-kelvovfd.log"

# 2. A log that cannot be written (here a folder stands where the file would be) is skipped:
#    the server starts, greets and shows requests as ever.
rm -f "$log" "$app/VctDrawUPV5500.log"
mkdir "$log"
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=Används ej"
start_server "$app"
check "a request without a log" 0 send 1 "Utan logg" ""
expect "the display without a log" "Utan logg|" rows
no_boxes
stop_server
e2e_checks=$((e2e_checks + 1))
[ -z "$(ls -A "$log")" ] || fail "something was written into the folder: $(ls -A "$log")"

# 3. An OPOS control (the test's own) whose code faults on a text containing "Krasch".
rmdir "$log"
wine regsvr32 "$E2E_BIN/stand-in/StandInLineDisplay.dll" >/dev/null 2>&1 ||
  fail "the stand-in control did not register"
export KELVO_OPOS_LOG="$E2E_WORK/opos.log" KELVO_OPOS_FAULT=Krasch
write_ini "[LCD]" "ID=Kelvo OPOS" "[CASHDRAWER]" "ID=Används ej"
start_server "$app"
last_rows() { grep ' 0 |' "$KELVO_OPOS_LOG" | tail -n 1 | grep -o '|[^|]*|[^|]*|$'; }
expect "the greeting on the OPOS display" "|Kelvo               |Vovovozudar         |" last_rows
send 1 Krasch Nu >"$E2E_WORK/krasch.out" 2>&1 &
krasch_pid=$!
report=""
for _ in $(seq 1 100); do
  report=$(probe boxes | grep '^Kelvo vovovozudar' || true)
  [ -n "$report" ] && break
  sleep 0.1
done
e2e_checks=$((e2e_checks + 1))
[[ "$report" == *"DisplayTextAt avbröts: fel 0xC0000005 i leverantörens kod"* ]] ||
  fail "no error report for the fault: [$(probe boxes)]"
for _ in $(seq 1 50); do kill -0 "$krasch_pid" 2>/dev/null || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
kill -0 "$krasch_pid" 2>/dev/null && fail "the register still waits while the error report is open"
check "the faulting request was answered" 0 wait "$krasch_pid"
screenshot vendor-fault-report
probe press-box "Kelvo vovovozudar" || fail "the error report could not be closed"
# The faulted control is not called again (until it is connected anew): the requests reach the
# mirror only.
: >"$KELVO_OPOS_LOG"
check "a request after the fault" 0 send 1 Hej Igen
check "label/value rows after the fault" 0 send 2 Summa 43,50 Kontant 50,00
expect "the mirror after the fault" "Summa 43,50|Kontant 50,00" mirror
e2e_checks=$((e2e_checks + 1))
[ ! -s "$KELVO_OPOS_LOG" ] || fail "the faulted control was called again: $(cat "$KELVO_OPOS_LOG")"
no_boxes
stop_server
logged "Display control faulted: DisplayTextAt avbröts: fel 0xC0000005 i leverantörens kod på adress 0x[0-9A-F]{8}; it is not used again until the display is connected anew"
# One fault, one line: the error report that showed it is not logged a second time.
e2e_checks=$((e2e_checks + 1))
faults=$(iconv -f CP1252 -t UTF-8 "$log" | grep -c 'DisplayTextAt avbröts' || true)
[ "$faults" = 1 ] || fail "the fault is in the log $faults times"

finish
