#!/usr/bin/env bash
# How quickly each drawer kind opens the drawer, under Wine (not run by the test suites). For
# every sample `kelvo-send 3` is started and the script watches the receiver; it prints the
# median, the smallest and the largest of
#   - the time from starting kelvo-send (a Wine process start included) to the arrival,
#   - the time from starting kelvo-send to its end, the register's answer in hand,
#   - the arrival's time after the answer (negative: it came before kelvo-send had ended),
# where the arrival is
#   - for the COM-port kind, SERIELL:COM3 on a pseudo-terminal: the kick's bytes on the line,
#   - for the network kind, NÄTSKRIVARE on a listener on 127.0.0.1: the kick's bytes received,
#   - for the OPOS kind with the stand-in CashDrawer control: its OpenDrawer call (the first
#     request, which makes the control and opens the device, apart),
#   - with the printer off, the failure in the log ("not opened"): a network printer's port where
#     nothing listens, a port that does not answer (the connect time-out), a COM port that does not
#     exist.
# The port that does not answer is on 127.0.0.1 (tests/e2e/silent_port.pl: a listener whose full
# backlog makes the kernel drop every connection's SYN): no packet leaves the machine.
# The watching polls every millisecond with shell built-ins only.
# Usage: bench/wine/drawer_kinds_bench.sh [WINDOWS_BUILD_DIR] [REQUESTS]   (default build/windows 20)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"
requests=${2:-20}

prepare_app
control="$E2E_BIN/stand-in/StandInCashDrawer.dll"
export KELVO_OPOS_DRAWER_LOG="$E2E_WORK/drawer.log"
listener_pid=""
stop_listener() {
  [ -n "$listener_pid" ] || return 0
  kill "$listener_pid" 2>/dev/null || true
  wait "$listener_pid" 2>/dev/null || true
  listener_pid=""
}
silent_pid=""
stop_silent() {
  [ -n "$silent_pid" ] || return 0
  kill "$silent_pid" 2>/dev/null || true
  wait "$silent_pid" 2>/dev/null || true
  silent_pid=""
}
trap 'stop_listener; stop_silent; wine regsvr32 /u "$control" >/dev/null 2>&1 || true; e2e_cleanup' EXIT

# A millisecond's pause without starting a process: a read with a time-out on a pipe that nobody
# writes to.
mkfifo "$E2E_WORK/tick"
exec {tick}<>"$E2E_WORK/tick"
pause() { read -r -t 0.001 -u "$tick" _ || true; }

# Whether the file holds a line containing the text (shell built-ins only).
holds() {
  local line
  [ -e "$1" ] || return 1
  while IFS= read -r line; do [[ "$line" == *"$2"* ]] && return 0; done <"$1"
  return 1
}
# How many lines of the file contain the text, into $held.
count_lines_holding() {
  local line
  held=0
  [ -e "$1" ] || return 0
  while IFS= read -r line; do [[ "$line" == *"$2"* ]] && held=$((held + 1)); done <"$1"
  return 0
}

# sample ARRIVED...: starts `kelvo-send 3` and waits (10 s at most) until the command ARRIVED
# succeeds and kelvo-send has ended; prints the microseconds to the arrival and to the answer.
sample() {
  local start=${EPOCHREALTIME/./} arrived="" answered
  (
    wine "$E2E_BIN/kelvo-send.exe" 3 >/dev/null 2>&1
    echo "${EPOCHREALTIME/./}" >"$E2E_WORK/answered"
  ) &
  local sender=$!
  for _ in $(seq 1 10000); do
    if "$@"; then
      arrived=${EPOCHREALTIME/./}
      break
    fi
    pause
  done
  wait "$sender"
  answered=$(<"$E2E_WORK/answered")
  [ -n "$arrived" ] || { echo "timeout $((answered - start))"; return; }
  echo "$((arrived - start)) $((answered - start))"
}

# series NAME RESET ARRIVED...: REQUESTS samples, each after RESET; prints the summary, calling
# the arrival $arrival.
arrival=kick
series() {
  local name=$1 reset=$2 kicks=() answers=() afters=()
  shift 2
  for _ in $(seq 1 "$requests"); do
    $reset
    read -r kick answer <<<"$(sample "$@")"
    [ "$kick" = timeout ] && { fail "$name: nothing arrived within 10 s"; return; }
    kicks+=("$kick")
    answers+=("$answer")
    afters+=($((kick - answer)))
    sleep 0.05
  done
  echo "$name:"
  echo "  kelvo-send started -> $arrival: $(summary "${kicks[@]}")"
  echo "  kelvo-send started -> answer: $(summary "${answers[@]}")"
  echo "  $arrival after the answer: $(summary "${afters[@]}")"
}
# The median, smallest and largest of microsecond figures, in milliseconds.
summary() {
  printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1}
    END {printf "median %.1f ms (%.1f-%.1f)", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000}'
}

bytes_in() { [ -s "$1" ]; }

# The COM-port kind.
start_com_port 3
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=SERIELL:COM3"
start_server "$app"
com3="$E2E_WORK/com3.bin"
empty_com3() { : >"$com3"; }
series "COM port (pseudo-terminal)" empty_com3 bytes_in "$com3"
stop_server

# The network kind.
printer="$E2E_WORK/printer.bin"
port=$(shuf -i 20000-59999 -n 1)
socat -u "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "OPEN:$printer,wronly,creat,append" \
  2>>"$E2E_WORK/socat.log" &
listener_pid=$!
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=NÄTSKRIVARE:127.0.0.1:$port"
start_server "$app"
empty_printer() { : >"$printer"; }
series "network printer (127.0.0.1)" empty_printer bytes_in "$printer"
stop_server
stop_listener

# The OPOS kind.
wine regsvr32 "$control" >/dev/null 2>&1 || fail "the stand-in control did not register"
empty_control_log() { : >"$KELVO_OPOS_DRAWER_LOG"; }
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=OPOS:Kassa"
start_server "$app"
empty_control_log
read -r kick answer <<<"$(sample holds "$KELVO_OPOS_DRAWER_LOG" "OpenDrawer")"
echo "OPOS, first request (control made, device opened):"
echo "  kelvo-send started -> kick: $((kick / 1000)) ms, answer: $((answer / 1000)) ms"
series "OPOS (stand-in control)" empty_control_log holds "$KELVO_OPOS_DRAWER_LOG" "OpenDrawer"
stop_server

# The printer off: until the log says the drawer did not open.
arrival="failure logged"
log="$app/kelvovfd.log"
failures=0
count_failure() {
  count_lines_holding "$log" "not opened"
  failures=$held
}
failure_logged() {
  count_lines_holding "$log" "not opened"
  [ "$held" -gt "$failures" ]
}
off() {
  local name=$1 drawer=$2
  start_com_port 4
  write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=$drawer"
  start_server "$app"
  series "$name" count_failure failure_logged
  stop_server
}
closed=$(shuf -i 20000-59999 -n 1)
off "printer off: network, closed port" "NÄTSKRIVARE:127.0.0.1:$closed"
perl "$E2E_SRC/tests/e2e/silent_port.pl" 127.0.0.1 >"$E2E_WORK/silent.port" \
  2>>"$E2E_WORK/silent.log" &
silent_pid=$!
for _ in $(seq 1 100); do
  [ -s "$E2E_WORK/silent.port" ] || ! kill -0 "$silent_pid" 2>/dev/null && break
  sleep 0.05
done
silent=$(<"$E2E_WORK/silent.port")
if [ -n "$silent" ]; then
  off "printer off: network, port that does not answer (127.0.0.1:$silent, full backlog)" \
    "NÄTSKRIVARE:127.0.0.1:$silent"
else
  fail "no port that does not answer: $(cat "$E2E_WORK/silent.log")"
fi
stop_silent
rm -f "$WINEPREFIX/dosdevices/com9"
off "printer off: COM port that does not exist" "SERIELL:COM9"

[ "$e2e_failures" = 0 ]
