#!/usr/bin/env bash
# This build's kelvovfd.exe against another build's (a baseline, say main before a redesign),
# under Wine, in the same run (not run by the test suites). Each run starts the two programs in a
# new random order, with the serial display on a pseudo-terminal, and measures for each:
#   start-up    from starting the program to the greeting's first byte on the display's line;
#   round trip  the register's wait for the answer, median and 99th percentile over N two-row
#               requests sent back to back (kelvo-send --repeat), and N more with 20 ms between
#               them (--pause), as a register sends now and then.
# The report gives each figure's median over the runs, its spread (lowest-highest) and the paired
# difference run by run (this build minus the baseline), since the machine's load moves both.
# Usage: bench/wine/compare_builds_bench.sh BASELINE_EXE [WINDOWS_BUILD_DIR [RUNS [REQUESTS]]]
#        (default build/windows, 7 runs, 500 requests)
baseline_exe=$(realpath "$1")
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${2:-$(dirname "$0")/../../build/windows}"
. "$E2E_SRC/bench/wine/awk_stats.sh"
runs=${3:-7}
requests=${4:-500}

prepare_app
cp "$baseline_exe" "$app/kelvovfd-baseline.exe"
write_ini "[LCD]" "ID=Epson kompatibel comport 6" "[CASHDRAWER]" "ID=Används ej"

# Prints the time (seconds since the epoch) at which FILE first holds a byte; exit 1 after 30 s.
first_byte_at() {
  perl -MTime::HiRes=time,sleep -e 'my $f = shift; my $end = time + 30;
    until (-s $f) { exit 1 if time > $end; sleep 0.001 } printf "%.6f\n", time' "$1"
}
field() { sed -n "s/.* $1 \([0-9]*\) us.*/\1/p"; }

# measure PROGRAM: "start-up-ms back-to-back-median p99 paused-median p99" of one run.
measure() {
  local poller t0 t1 startup back paused
  start_com_port 6
  first_byte_at "$E2E_WORK/com6.bin" >"$E2E_WORK/first-byte" &
  poller=$!
  sleep 0.3  # the poller running
  t0=$EPOCHREALTIME
  (cd "$app" && exec wine "./$1") >"$E2E_WORK/server.log" 2>&1 &
  e2e_server_pid=$!
  startup=NA
  if wait "$poller"; then
    t1=$(cat "$E2E_WORK/first-byte")
    startup=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) * 1000}')
  else
    fail "$1: no byte on the line within 30 s"
  fi
  probe wait-window TF_Veridazudavuravu 15000 || fail "$1: no window"
  wait_for_output "Kelvo|Vovovozudar" mirror || fail "$1: no greeting"
  back=$(send --repeat "$requests" 1 Summa 123,50)
  paused=$(send --repeat "$requests" --pause 20 1 Summa 123,50)
  stop_server
  echo "$startup $(field median <<<"$back") $(field p99 <<<"$back") $(field median <<<"$paused") $(field p99 <<<"$paused")"
}

echo "compare_builds_bench: $E2E_BIN/kelvovfd.exe against $baseline_exe; $runs runs, $requests requests; $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
lines=()
for r in $(seq 1 "$runs"); do
  declare -A got=()
  for program in $(printf '%s\n' kelvovfd.exe kelvovfd-baseline.exe | shuf); do
    got[$program]=$(measure "$program")
  done
  echo "  run $r: this build [${got[kelvovfd.exe]}], baseline [${got[kelvovfd-baseline.exe]}]"
  lines+=("${got[kelvovfd.exe]} ${got[kelvovfd-baseline.exe]}")
  unset got
done
printf '%s\n' "${lines[@]}" | awk "$awk_stats"'
  { for (i = 1; i <= 10; i++) v[i, NR] = $i }
  END {
    n = NR
    split("start-up (ms)|round trip back to back, median (us)|back to back, p99 (us)|round trip 20 ms apart, median (us)|20 ms apart, p99 (us)", names, "|")
    for (f = 1; f <= 5; f++) {
      for (r = 1; r <= n; r++) { a[r] = v[f, r]; b[r] = v[f + 5, r]; d[r] = a[r] - b[r] }
      printf "%s: this build %.1f (%.1f-%.1f), baseline %.1f (%.1f-%.1f), difference run by run: median %+.1f (%+.1f to %+.1f)\n", names[f], median(a, n), lo(a, n), hi(a, n), median(b, n), lo(b, n), hi(b, n), median(d, n), lo(d, n), hi(d, n)
    }
  }'
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$e2e_failures" = 0 ]
