#!/usr/bin/env bash
# A slow or stuck OPOS display never holds up the cash register, the mirror, the drawer or the
# operator. With the stand-in control made slow:
#   1. Claimed by another program, each Claim taking 1 s before it refuses: requests sent during
#      the connection's attempts are answered without waiting for a claim to end, a drawer
#      request opens the drawer while the attempts go on, and the failure box comes after the
#      last attempt.
#   2. Every text call taking 1.5 s: a burst of three requests is answered before the control has
#      written any of them, the mirror shows the newest rows at once while the display still
#      works on older ones, and the display ends on the newest rows.
#   3. A text call that never returns: requests are still answered, the mirror follows them, the
#      drawer opens, the icon's menu opens the window, and "Avsluta" in the window's menu ends the
#      program within 5 s, which logs the call that did not return and "Ended" last.
# Waits for the program are bounded, so that a program whose window's thread is stuck fails here
# instead of holding the test.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
wine regsvr32 "$E2E_BIN/stand-in/StandInLineDisplay.dll" >/dev/null 2>&1 ||
  fail "the stand-in control did not register"
export KELVO_OPOS_LOG="$E2E_WORK/opos.log"
drawer_log="$app/VctDrawUPV5500.log"
drawer_calls() { [ -e "$drawer_log" ] && tr -d '\r' <"$drawer_log" | paste -sd '|'; }
claims() { grep -c '^Claim' "$KELVO_OPOS_LOG" || true; }
# How many times the control has written TEXT with DisplayTextAt (logged once the call returns).
written() { grep -c "^DisplayTextAt([0-9]*,[0-9]*,$1," "$KELVO_OPOS_LOG" || true; }
last_rows() { grep '^DisplayTextAt.* 0 |' "$KELVO_OPOS_LOG" | tail -n 1 | cut -d' ' -f3-; }
no_fel_box() {
  e2e_checks=$((e2e_checks + 1))
  ! probe boxes | grep -q '^Fel' || fail "$1"
}
# Waits until COMMAND... prints EXPECTED, for SECONDS at most.
wait_seconds() {
  local seconds=$1 expected=$2
  shift 2
  for _ in $(seq 1 $((seconds * 10))); do
    [ "$("$@" 2>/dev/null)" = "$expected" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to 5 s by the clock until the mirror rows are EXPECTED: a look at the mirror waits for
# the window's thread, which a program that calls the device there cannot give.
mirror_within_5s() {
  timeout 5 bash -c 'until [ "$(wine "$1" mirror TF_Veridazudavuravu 2>/dev/null | tr -d "\r")" = "$2" ]; do
    sleep 0.1
  done' _ "$E2E_BIN/winprobe.exe" "$1"
}

# 1. Claimed elsewhere, each Claim 1 s: 20 attempts of about a second each.
: >"$KELVO_OPOS_LOG"
rm -f "$drawer_log"
write_ini "[LCD]" "ID=Kelvo OPOS" "[CASHDRAWER]" "ID=SHARPUPV5500D2"
(cd "$app" && KELVO_OPOS_CLAIMED=1 KELVO_OPOS_CLAIM_MS=1000 exec wine ./kelvovfd.exe) \
  >"$E2E_WORK/server.log" 2>&1 &
e2e_server_pid=$!
probe wait-window TF_Veridazudavuravu 15000 || fail "the server window did not appear"
for _ in $(seq 1 150); do [ "$(claims)" -ge 1 ] && break; sleep 0.1; done
[ "$(claims)" -ge 1 ] || fail "no claim attempted: $(paste -sd '|' "$KELVO_OPOS_LOG")"
# Four requests 100 ms apart: a program that answers only between its attempts makes each wait
# for the claim in progress, so at least three claims end while it answers them.
before=$(claims)
check "requests during the attempts" 0 send --repeat 4 --pause 100 1 Under Försöken
answered=$(claims)
e2e_checks=$((e2e_checks + 1))
[ $((answered - before)) -le 2 ] ||
  fail "the register waited for the claims: $((answered - before)) claims ended while four requests were answered"
expect "the attempts go on after the answers" 1 bash -c "[ \$(grep -c '^Claim' '$KELVO_OPOS_LOG') -gt $answered ] && echo 1"
check "a drawer request during the attempts" 0 send 3
expect "the drawer opened" "OpenDrawer(2)" drawer_calls
e2e_checks=$((e2e_checks + 1))
opened_after=$(claims)
[ "$opened_after" -lt 20 ] || fail "the drawer opened only after the attempts ($opened_after claims)"
no_fel_box "the failure box came before the attempts ended ($(claims) claims)"
for _ in $(seq 1 400); do probe boxes | grep -q '^Fel' && break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
probe boxes | grep -q '^Fel.*Kunde inte ansluta till vovovozudar!' ||
  fail "no failure box after the attempts: [$(probe boxes)]"
e2e_checks=$((e2e_checks + 1))
[ "$(claims)" = 20 ] || fail "the failure box came with $(claims) claims ended, not after the 20th"
probe press-box Fel || fail "the failure box could not be closed"
stop_server

# 2. Every text call 1.5 s: writing a request's rows takes the control over 10 s.
: >"$KELVO_OPOS_LOG"
write_ini "[LCD]" "ID=Kelvo OPOS" "[CASHDRAWER]" "ID=Används ej"
KELVO_OPOS_TEXT_CALL_MS=1500 start_server "$app"
for request in "Ett A" "Tva B" "Tre C"; do
  read -r row1 row2 <<<"$request"
  check "$row1 of a burst" 0 send 1 "$row1" "$row2"
  e2e_checks=$((e2e_checks + 1))
  [ "$(written "$row1")" = 0 ] || fail "the register waited for the display to write $row1"
done
e2e_checks=$((e2e_checks + 1))
if mirror_within_5s "Tre|C"; then
  e2e_checks=$((e2e_checks + 1))
  shown=$(($(written Ett) + $(written Tva) + $(written Tre)))
  [ "$shown" = 0 ] ||
    fail "the mirror showed the newest rows only after the display had written $shown rows of the burst"
else
  fail "the mirror did not show the newest rows while the display worked: [$(timeout 5 wine "$E2E_BIN/winprobe.exe" mirror TF_Veridazudavuravu 2>&1 | tr -d '\r')]"
fi
e2e_checks=$((e2e_checks + 1))
wait_seconds 60 "|Tre                 |C                   |" last_rows ||
  fail "the display did not end on the newest rows: [$(last_rows)]"
stop_server

# 3. A text call that never returns, as a hung vendor driver. The program's log of this run alone.
: >"$KELVO_OPOS_LOG"
rm -f "$app/kelvovfd.log" "$app/kelvovfd.log.1"
rm -f "$drawer_log"
write_ini "[LCD]" "ID=Kelvo OPOS" "[CASHDRAWER]" "ID=SHARPUPV5500D1"
KELVO_OPOS_HANG=Fastnar start_server "$app"
check "a request the control hangs on" 0 send 1 Fastnar Nu
expect "the control hangs" 1 bash -c "grep -c '^DisplayText.*Fastnar.* hang$' '$KELVO_OPOS_LOG'"
# Answered within kelvo-send's own 30 s, or the program no longer answers and no drawer request
# is sent after it.
failures_before=$e2e_failures
check "a request after the hang" 0 send 1 Efter Hang
answered=$([ "$e2e_failures" = "$failures_before" ] && echo 1 || echo 0)
e2e_checks=$((e2e_checks + 1))
mirror_within_5s "Efter|Hang" || fail "the mirror does not follow the requests after the hang"
e2e_checks=$((e2e_checks + 1))
if [ "$answered" = 1 ]; then
  check "a drawer request after the hang" 0 send 3
  expect "the drawer opened after the hang" "OpenDrawer(1)" drawer_calls
else
  fail "no drawer request sent: the program no longer answers requests"
fi
open_window
expect "the window opened from the icon's menu" visible probe visible TF_Veridazudavuravu
window_menu down down down return  # "Avsluta", in the window's menu now that the window is open
for _ in $(seq 1 50); do kill -0 "$e2e_server_pid" 2>/dev/null || break; sleep 0.1; done
e2e_checks=$((e2e_checks + 1))
if kill -0 "$e2e_server_pid" 2>/dev/null; then
  fail "Avsluta did not end the program within 5 s"
else
  e2e_server_pid=""
fi
e2e_checks=$((e2e_checks + 1))
log_events | grep -qF "did not end: DisplayTextAt did not return" ||
  fail "the log does not name the call that did not return: $(log_events | tail -n 4 | paste -sd '|')"
e2e_checks=$((e2e_checks + 1))
[ "$(log_events | tail -n 1)" = Ended ] || fail "the log's last line is not Ended: [$(log_events | tail -n 1)]"

finish
