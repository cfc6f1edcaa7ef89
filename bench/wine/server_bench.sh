#!/usr/bin/env bash
# Measures the whole program under Wine (not run by the test suites):
#   1. round trip of a label/value request (code 2), 2000 requests with kelvo-send --repeat, with
#      the serial display on a pseudo-terminal and, side by side, with no display (a port that
#      does not exist: the server answers without showing anything); five rounds of each, in
#      turn, since the machine's load moves both;
#   2. CPU time the program uses while the default display "Unit1" fails to connect (20 OPOS
#      attempts with 200 ms waits, about 4 s, until the failure box appears).
# Usage: bench/wine/server_bench.sh [WINDOWS_BUILD_DIR]   (default build/windows)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"

prepare_app

# 1. Round trip with the serial display and with none.
median() { sed -n 's/.*median \([0-9]*\) us.*/\1/p'; }
serial_medians=() none_medians=()
for round in 1 2 3 4 5; do
  write_ini "[LCD]" "ID=Epson kompatibel comport 4"
  start_com_port 4
  start_server "$app"
  result=$(send --repeat 2000 2 Summa 123,50 Kontant 200,00)
  echo "round $round, code 2, serial display: $result"
  serial_medians+=("$(median <<<"$result")")
  stop_server

  write_ini "[LCD]" "ID=Epson kompatibel comport 9"
  rm -f "$WINEPREFIX/dosdevices/com9"
  start_server "$app"
  for _ in $(seq 1 100); do probe press-box Fel && break; sleep 0.1; done
  result=$(send --repeat 2000 2 Summa 123,50 Kontant 200,00)
  echo "round $round, code 2, no display:     $result"
  none_medians+=("$(median <<<"$result")")
  stop_server
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
for round in 0 1 2 3 4; do
  echo "round $((round + 1)): serial / none = $(ratio "${serial_medians[round]}" "${none_medians[round]}")"
done

# 2. CPU while "Unit1" fails: the program's own process and the Wine server, from start to the box.
rm -f "$app/KELVOVFD.INI"
# User and system time of a process in clock ticks (the fields after the name in /proc/PID/stat).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
wineserver_pid=$(pgrep -f '^/usr/lib/wine/wineserver' | head -1)
server_ticks_before=$(cpu_ticks "$wineserver_pid")
start_ms=$(date +%s%3N)
start_server "$app"
program=$(pgrep -f 'kelvovfd.exe' | tail -1)
for _ in $(seq 1 40); do sleep 0.5; probe boxes | grep -q '^Fel' && break; done
elapsed_ms=$(($(date +%s%3N) - start_ms))
program_ticks=$(cpu_ticks "$program")
server_ticks=$(($(cpu_ticks "$wineserver_pid") - server_ticks_before))
hz=$(getconf CLK_TCK)
echo "Unit1 failing: failure box after ${elapsed_ms} ms; CPU: program $((program_ticks * 1000 / hz))" \
  "ms, Wine server $((server_ticks * 1000 / hz)) ms (the probes' own calls included)"
probe press-box Fel || true
stop_server
