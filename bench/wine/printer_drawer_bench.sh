#!/usr/bin/env bash
# Measures a drawer on a printer installed in Windows, the whole program under Wine with the test
# environment's CUPS queues (not run by the test suites):
#   1. the time from a drawer request to the kick's bytes in the queue's file, 20 requests one
#      after the other: the request's moment as stamped_request.exe sends it, the bytes'
#      as the file's modification time (one clock under Wine); median, least and most;
#   2. how long the cash register waits for a drawer request with the printer installed ("Kvitto"),
#      not installed ("Borta") and with its queue disabled ("Stoppad", cupsdisable: the spooler
#      takes the job and keeps it): the round trip of 20 requests from one kelvo-send
#      (kelvo-send --repeat, in microseconds), and the whole `kelvo-send 3` command, Wine's start
#      of a process included, median of 10.
# Usage: bench/wine/printer_drawer_bench.sh [WINDOWS_BUILD_DIR]   (default build/windows)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"

i686-w64-mingw32-gcc -O2 -static -o "$E2E_WORK/stamped_request.exe" \
  "$E2E_SRC/bench/wine/stamped_request.c"
# Before any program that prints starts, so that Wine lists it.
cups_private_add_capture Stoppad
cupsdisable Stoppad
trap 'lpadmin -x Stoppad 2>/dev/null || true; e2e_cleanup' EXIT

prepare_app
serve_with() {
  stop_server
  start_com_port 3
  write_ini "[LCD]" "ID=Epson kompatibel comport 3" "[CASHDRAWER]" "ID=$1"
  start_server "$app"
}
# "median least most" of the numbers on standard input, one a line.
summary() {
  sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f, least %.1f, most %.1f (%d)\n", m, v[1], v[NR], NR }'
}

# 1. From the request to the bytes.
serve_with SKRIVARE:Kvitto
delays="$E2E_WORK/delays"
: >"$delays"
for i in $(seq 1 20); do
  count=$(cups_private_jobs Kvitto | wc -l)
  sent=$(wine "$E2E_WORK/stamped_request.exe" 3 | tr -d '\r' | cut -d' ' -f1)
  cups_private_wait_jobs Kvitto $((count + 1)) 10 || fail "request $i: no job within 10 s"
  job=$(cups_private_jobs Kvitto | tail -n 1)
  [ "$(xxd -p "$job")" = 1b700019fa ] || fail "request $i: the job is $(xxd -p "$job")"
  written=$(stat -c %.6Y "$job")
  awk -v s="$sent" -v w="$written" 'BEGIN {printf "%.1f\n", w * 1000 - s / 1000}' >>"$delays"
done
echo "request to the kick in the queue's file, ms: $(summary <"$delays")"

# 2. The cash register's wait.
for printer in Kvitto Borta Stoppad; do
  serve_with "SKRIVARE:$printer"
  round_trip=$(send --repeat 20 3)
  : >"$E2E_WORK/commands"
  for i in $(seq 1 10); do
    start=$(date +%s%N)
    send 3 >/dev/null || fail "$printer: kelvo-send 3 failed"
    echo $((($(date +%s%N) - start) / 1000000)) >>"$E2E_WORK/commands"
  done
  echo "$printer: kelvo-send --repeat 20 3: $round_trip"
  echo "$printer: whole kelvo-send 3 command, ms: $(summary <"$E2E_WORK/commands")"
done
echo "jobs kept by the disabled queue: $(lpstat -o Stoppad | wc -l)"
grep -c 'Drawer on printer "Borta" not opened' "$app/kelvovfd.log" |
  sed 's/^/log lines for the printer not installed: /'
stop_server
finish
