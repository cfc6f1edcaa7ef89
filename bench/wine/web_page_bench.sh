#!/usr/bin/env bash
# The web page of the rows, the whole program under Wine with [WEBB] on 127.0.0.1 and a serial
# display, the page in headless Chromium on the same machine (not run by the test suites):
#   1. From the register's request to the rows in the page's document: N requests (default 200),
#      each with rows of its own, sent one after the other by stamped_request.exe, which prints
#      the moment it sent each; the page records, with a MutationObserver, the moment each new
#      first row entered its document (performance.timeOrigin + performance.now(), the same wall
#      clock). Median, 95th percentile and most, in milliseconds, and how many rows the page never
#      showed (a newer request came first). Goal: median at most 50 ms, 95th percentile at most
#      200 ms.
#   2. The register's round trip (stamped_request.exe's, each request with rows of its own, so
#      that every open page gets every change) with no page open, with 4 pages open (four
#      browser windows on the page, or on about:blank: the most one computer may hold, and the
#      browser's pages all come from 127.0.0.1) and with 10 update streams read by curl, each
#      from an address of its own (127.0.0.11 to .20, as ten tablets; the server's work for ten
#      pages, without ten browsers drawing every change on the till's own processors, as tablets
#      would not), in blocks taking turns in the same run (none, pages, streams, none, ...), since
#      the machine's load moves them all: each block's median and most, then the median of the
#      block medians and their spread. Goal: the same with the pages and with the streams.
# Usage: bench/wine/web_page_bench.sh [WINDOWS_BUILD_DIR [REQUESTS [BLOCKS [PER_BLOCK]]]]
#        (default build/windows, 200 requests, 3 blocks of each, 60 requests a block)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"
. "$E2E_SRC/tests/e2e/browser.sh"
. "$E2E_SRC/bench/wine/awk_stats.sh"
requests=${2:-200}
blocks=${3:-3}
per_block=${4:-60}

i686-w64-mingw32-gcc -O2 -static -o "$E2E_WORK/stamped_request.exe" \
  "$E2E_SRC/bench/wine/stamped_request.c"
stamped() { wine "$E2E_WORK/stamped_request.exe" "$@" | tr -d '\r'; }

prepare_app
port=$(free_port) || { fail "no free port"; exit 1; }
url="http://127.0.0.1:$port/"
write_ini "[LCD]" "ID=Epson kompatibel comport 4" "[WEBB]" "Port=$port" "Adress=127.0.0.1"
start_com_port 4
start_server "$app"
browser_start
browser_open "$url" 1280 720 || { fail "the page did not open"; exit 1; }
expect "the page connected" "" browser_status

echo "web_page_bench: $E2E_BIN, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"

# "median p95 most" of the numbers on standard input, one a line.
summary() {
  sort -g | awk '{v[NR] = $1} END {
    if (NR == 0) { print "no values"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    p = v[int(0.95 * NR + 0.999999)]
    printf "median %.1f, p95 %.1f, least %.1f, most %.1f (%d values)\n", m, p, v[1], v[NR], NR }'
}

# 1. Request to the rows in the document.
browser_eval "window.benchSeen = [];
  const row1 = document.getElementById('row1');
  new MutationObserver(() => benchSeen.push(
      (performance.timeOrigin + performance.now()).toFixed(3) + ' ' + row1.textContent.trim()))
    .observe(row1, {childList: true, characterData: true, subtree: true});
  return 1;" >/dev/null
sent="$E2E_WORK/sent"
: >"$sent"
for i in $(seq 1 "$requests"); do
  read -r at _ <<<"$(stamped 1 "Bench $i" "Rad 2")" || fail "request $i not answered"
  echo "$at Bench $i" >>"$sent"
done
expect "the last request on the page" "Bench $requests" browser_eval \
  "return document.getElementById('row1').textContent.trim();"
browser_eval "return benchSeen.join('\n');" >"$E2E_WORK/seen"
delays="$E2E_WORK/delays"
awk 'NR == FNR { if (!($2 " " $3 in seen)) seen[$2 " " $3] = $1; next }
  { key = $2 " " $3; if (key in seen) print seen[key] - $1 / 1000; else missing++ }
  END { print missing + 0 > "/dev/stderr" }' "$E2E_WORK/seen" "$sent" >"$delays" 2>"$E2E_WORK/missing"
echo "1. request to the rows in the page's document, ms: $(summary <"$delays")"
echo "   rows the page never showed: $(cat "$E2E_WORK/missing") of $requests"

# 2. Round trips with 0 and 4 pages open. Each open page holds a connection for its updates, and
# the server gives one address four: the four pages are four windows of the browser, the first
# page's window left on about:blank.
trap 'streams stop; browser_stop; e2e_cleanup' EXIT
webdriver "$browser_session" open about:blank
pages_list=()  # "SESSION HANDLE" of each of the four windows
for _ in $(seq 1 4); do
  pages_list+=("$browser_session $(webdriver "$browser_session" window)") || fail "no browser window"
done
# pages URL: every one of the four windows on URL; with the page, each connected.
pages() {
  local entry session handle
  for entry in "${pages_list[@]}"; do
    read -r session handle <<<"$entry"
    webdriver "$session" switch "$handle" && webdriver "$session" open "$1" ||
      fail "a window did not open $1"
    if [ "$1" = "$url" ]; then
      expect "a page connected" "" webdriver "$session" eval \
        "return document.getElementById('status').textContent;"
    fi
  done
}
# block NAME: PER_BLOCK requests, each with rows of its own; the round trips in microseconds.
block() {
  local i round_trip
  for i in $(seq 1 "$per_block"); do
    read -r _ round_trip <<<"$(stamped 2 "$1" "$i,00" Summa "$RANDOM,00")" || fail "not answered"
    echo "$round_trip"
  done
}
# streams N|stop: N clients of the update stream that read and drop what comes, from 127.0.0.11
# on, each from an address of its own.
stream_pids=()
streams() {
  local pid
  for pid in "${stream_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  stream_pids=()
  [ "$1" = stop ] && return 0
  for i in $(seq 1 "$1"); do
    curl -s -N --interface "127.0.0.$((10 + i))" "${url}events" >/dev/null &
    stream_pids+=($!)
  done
  sleep 0.5
}
lines=()
for b in $(seq 1 "$blocks"); do
  pages about:blank
  none=$(block "Inga sidor $b" | summary)
  pages "$url"
  four=$(block "Fyra sidor $b" | summary)
  pages about:blank
  streams 10
  curls=$(block "Tio strommar $b" | summary)
  streams stop
  echo "   block $b: no page: $none; 4 pages: $four; 10 streams: $curls" >&2
  lines+=("$none|$four|$curls")
done
echo "2. the register's round trip, us, with no page, 4 pages and 10 streams ($blocks blocks each, $per_block requests a block):"
printf '%s\n' "${lines[@]}" | awk -F'|' "$awk_stats"'
  function num(s, key,   r) { r = s; sub(".*" key " ", "", r); sub(",.*", "", r); sub(" .*", "", r); return r + 0 }
  {
    for (k = 1; k <= 3; k++) { m[k, NR] = num($k, "median"); x[k, NR] = num($k, "most") }
    printf "   block %d: no page median %d, most %d; 4 pages median %d, most %d; 10 streams median %d, most %d\n", NR, m[1, NR], x[1, NR], m[2, NR], x[2, NR], m[3, NR], x[3, NR]
  }
  END {
    split("no page|4 pages|10 streams", name, "|")
    for (k = 1; k <= 3; k++) {
      for (i = 1; i <= NR; i++) { a[i] = m[k, i]; c[i] = x[k, i] }
      med[k] = median(a, NR)
      printf "   %s: median of the block medians %d us (blocks %d-%d), most %d us\n", name[k], med[k], lo(a, NR), hi(a, NR), hi(c, NR)
    }
    printf "   ratios to no page: 4 pages %.2f, 10 streams %.2f\n", med[2] / med[1], med[3] / med[1]
  }'
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
browser_stop
stop_server
[ "$e2e_failures" = 0 ] || { echo "$e2e_failures problems: see FAIL above" >&2; exit 1; }
