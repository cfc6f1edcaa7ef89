#!/usr/bin/env bash
# The cash register's round trip under Wine (not run by the test suites): how long kelvo-send
# waits for the answer to each request, median and 99th percentile, against the floor of a window
# that only copies the request's text and answers 0 (winprobe copy-window), for
#   - a two-row request to the serial display on a pseudo-terminal,
#   - a two-row request to an OPOS display (the stand-in control; its 100 ms blanking wait
#     included),
#   - a drawer request whose vendor library holds each call for 200 ms.
# Usage: bench/wine/round_trip_bench.sh [WINDOWS_BUILD_DIR] [REQUESTS]   (default build/windows 500)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"
requests=${2:-500}

prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
field() { sed -n "s/.* $1 \([0-9]*\) us.*/\1/p"; }
floor_median="" floor_p99=""
report() {
  local what=$1 result=$2 median p99
  median=$(field median <<<"$result")
  p99=$(field p99 <<<"$result")
  if [ -z "$floor_median" ]; then
    floor_median=$median floor_p99=$p99
    echo "$what: $result"
    return
  fi
  awk -v w="$what" -v r="$result" -v m="$median" -v p="$p99" -v fm="$floor_median" -v fp="$floor_p99" \
    'BEGIN {printf "%s: %s; median %.2fx the floor, p99 %.2fx\n", w, r, m / fm, p / fp}'
}

# The floor.
wine "$E2E_BIN/winprobe.exe" copy-window &
floor_wine=$!
probe wait-window TF_Veridazudavuravu 15000 || fail "no copying window"
report "floor (a window that copies the text)" "$(send --repeat "$requests" 1 Summa 123,50)"
kill "$(pgrep -f 'winprobe.exe copy-window' | tail -1)" "$floor_wine" 2>/dev/null || true
wait "$floor_wine" 2>/dev/null || true

# The serial display.
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=SHARPUPV5500D1"
start_server "$app"
report "serial display, code 1" "$(send --repeat "$requests" 1 Summa 123,50)"
stop_server

# The OPOS display.
wine regsvr32 "$E2E_BIN/stand-in/StandInLineDisplay.dll" >/dev/null 2>&1 || fail "no stand-in control"
export KELVO_OPOS_LOG="$E2E_WORK/opos.log"
write_ini "[LCD]" "ID=Kelvo OPOS"
start_server "$app"
report "OPOS display, code 1" "$(send --repeat "$requests" 1 Summa 123,50)"
stop_server

# The drawer whose library holds each call for 200 ms.
start_com_port 4
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[CASHDRAWER]" "ID=SHARPUPV5500D1"
KELVO_DRAWER_HOLD_MS=200 start_server "$app"
report "drawer library holding 200 ms, code 3" "$(send --repeat 50 3)"
stop_server
