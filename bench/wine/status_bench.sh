#!/usr/bin/env bash
# The status answer (or, given /metrics, the metrics answer) under load, the whole program under
# Wine with [WEBB] on 127.0.0.1 and a serial display on a pseudo-terminal (not run by the test
# suites):
#   1. How long /status takes to answer while the register sends rows back to back: at least
#      STATUS (default 1000) requests, one connection each, one after the other, from a small Perl
#      client that times each from its connect to the answer's end. Only the answers whose request
#      count lies inside a block's (the register had sent some of the block's rows and not all)
#      are kept: kelvo-send's start and end under Wine take longer than many answers. Median,
#      99th percentile and most, in milliseconds.
#   2. The register's round trip (kelvo-send --repeat's own median and 99th percentile), in blocks
#      taking turns in the same run: without the /status load, with it (the client of 1. reading
#      /status for the whole block), and with a loop that only keeps a processor busy (a waiting
#      process wakes sooner on a machine that is not idle, which makes a round trip shorter by
#      itself), and so on, since the machine's load moves them all; each block's figures, then the
#      median of the block medians and their spread. Goal: no longer with the load than without.
# Usage: bench/wine/status_bench.sh [WINDOWS_BUILD_DIR [STATUS [PER_BLOCK [BLOCKS [PATH]]]]]
#        (default build/windows, 1000 /status requests, 2000 round trips a block, at least 5
#        blocks of each: more when the /status requests are not done by then; PATH /status or
#        /metrics, the answer read under load, /status by default)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"
. "$E2E_SRC/bench/wine/awk_stats.sh"
status_requests=${2:-1000}
per_block=${3:-2000}
least_blocks=${4:-5}
answer_path=${5:-/status}
case "$answer_path" in
  /status | /metrics) ;;
  *) echo "PATH is /status or /metrics" >&2; exit 2 ;;
esac

prepare_app
port=$(free_port) || { fail "no free port"; exit 1; }
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[WEBB]" "Port=$port" "Adress=127.0.0.1"
start_com_port 4
start_server "$app"
expect "the web page served" 1 events_matching "Web page served on 127\.0\.0\.1:$port"

echo "status_bench: $E2E_BIN, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"

# status_load STOP-FILE OUT: reads /status, one connection at a time, until STOP-FILE exists;
# writes each answer's time in microseconds and its request count to OUT, one answer a line. An
# answer that is not 200 with the figures ends it with an error.
status_load() {
  perl -MIO::Socket::INET -MTime::HiRes=time -e '
    my ($port, $stop, $out, $path) = @ARGV;
    # The requests so far: the register is the only one that sends any here.
    my $count = $path eq "/metrics" ? qr{\nkelvo_requests_total\{source="register"\} (\d+)\n}
                                    : qr{"requests":\{"count":(\d+)};
    open(my $times, ">", $out) or die "$out: $!\n";
    $times->autoflush(1);
    until (-e $stop) {
      my $start = time;
      my $socket = IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $port)
        or die "connect: $!\n";
      print $socket "GET $path HTTP/1.1\r\nHost: 127.0.0.1:$port\r\n\r\n";
      my $answer = do { local $/; <$socket> };
      my $took = time - $start;
      close $socket;
      die "not answered: " . substr($answer // "", 0, 80) . "\n"
        unless defined $answer && $answer =~ m{^HTTP/1\.1 200 } && $answer =~ $count;
      printf $times "%d %d\n", $took * 1e6, $1;
    }' "$port" "$1" "$2" "$answer_path"
}

times="$E2E_WORK/status-times"  # of the answers kept
: >"$times"
answered() { wc -l <"$times"; }
requests_so_far() {
  curl -s --max-time 5 "http://127.0.0.1:$port/status" | sed -n 's/.*"requests":{"count":\([0-9]*\).*/\1/p'
}
rows_in() { sed -n 's/.*median \([0-9]*\) us, p99 \([0-9]*\) us.*/\1 \2/p'; }
round_trips() { send --repeat "$per_block" 2 "Summa" "$1,00" "Kontant" "$2,00"; }

blocks=()  # "median p99" without, then with, of each pair of blocks
pair=0
while [ "$pair" -lt "$least_blocks" ] || [ "$(answered)" -lt "$status_requests" ]; do
  pair=$((pair + 1))
  without=$(round_trips "$pair" 1) || { fail "the register not answered"; break; }
  rm -f "$E2E_WORK/stop"
  first=$(requests_so_far)
  status_load "$E2E_WORK/stop" "$E2E_WORK/block-times" 2>"$E2E_WORK/load.err" &
  load=$!
  with=$(round_trips "$pair" 2) || fail "the register not answered under the load"
  touch "$E2E_WORK/stop"
  wait "$load" || fail "the /status load ended: $(cat "$E2E_WORK/load.err")"
  awk -v a="$first" -v b="$((first + per_block))" '$2 > a && $2 < b {print $1}' \
    "$E2E_WORK/block-times" >>"$times"
  rm -f "$E2E_WORK/stop"
  perl -e 'until (-e $ARGV[0]) { for (1 .. 100000) {} }' "$E2E_WORK/stop" &
  busy_loop=$!
  busy=$(round_trips "$pair" 3) || fail "the register not answered beside the busy loop"
  touch "$E2E_WORK/stop"
  wait "$busy_loop"
  echo "   block $pair: without: $without; with $answer_path ($(answered) answered so far): $with;" \
    "busy: $busy" >&2
  blocks+=("$(rows_in <<<"$without") $(rows_in <<<"$with") $(rows_in <<<"$busy")")
done

echo "1. $answer_path answer, one connection each, while the register sends rows back to back, ms:"
sort -n "$times" | awk '{v[NR] = $1} END {
  if (NR == 0) { print "   no answers"; exit }
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "   median %.2f, p99 %.2f, least %.2f, most %.2f (%d answers)\n",
    m / 1000, v[int(0.99 * NR + 0.999999)] / 1000, v[1] / 1000, v[NR] / 1000, NR }'
echo "2. the register's round trip, us, $per_block requests a block: without a load, with the $answer_path load, beside a busy loop:"
printf '%s\n' "${blocks[@]}" | awk -v path="$answer_path" "$awk_stats"'
  {
    for (k = 1; k <= 3; k++) { m[k, NR] = $(2 * k - 1); p[k, NR] = $(2 * k) }
    printf "   block %d: without median %d, p99 %d; with %s median %d, p99 %d; busy loop median %d, p99 %d\n", NR, $1, $2, path, $3, $4, $5, $6
  }
  END {
    split("without|with " path "|busy loop", name, "|")
    for (k = 1; k <= 3; k++) {
      for (i = 1; i <= NR; i++) { a[i] = m[k, i]; b[i] = p[k, i] }
      med[k] = median(a, NR)
      printf "   %s: median of the block medians %d us (blocks %d-%d), of the p99s %d us (%d-%d)\n",
        name[k], med[k], lo(a, NR), hi(a, NR), median(b, NR), lo(b, NR), hi(b, NR)
    }
    printf "   ratios of the medians: with %s / without %.2f, with %s / busy loop %.2f\n",
      path, med[2] / med[1], path, med[2] / med[3]
  }'
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
stop_server
[ "$e2e_failures" = 0 ] || { echo "$e2e_failures problems: see FAIL above" >&2; exit 1; }
