#!/usr/bin/env bash
# The web page of the rows in a real browser (headless Chromium on 127.0.0.1), the server with
# [WEBB] on 127.0.0.1 and a serial display:
#   1. The page shows the greeting when it opens, then, after each request sent with kelvo-send,
#      exactly the two 20-character rows the display shows (Swedish letters and the euro sign as
#      Unicode, label/amount rows with the amount ending in the last column, the newest request
#      winning), and no corner message while it is connected.
#   2. The server ended: the corner message says so and the rows stay; started again (with both
#      rows now centred): the same page, never reloaded, shows the centred greeting within 3 s.
#   3. Bad clients (an oversized header and request line, a request without line ends, 50 idle
#      connections, a client that never reads) leave the register's round trip and the page's
#      updates unharmed; at most 16 clients at once, idle ones cut after a time-out, after which
#      the page is served again.
#   4. Only GET of the page and of its update stream: everything else 404, other methods 405; the
#      security headers on every answer; the page needs nothing but itself; the log names no sales
#      text.
#   5. Pictures of the page at a wide screen's size and a tablet's (lying and standing), and with
#      the corner message.
. "$(dirname "$0")/lib.sh" "$1"
. "$E2E_SRC/tests/e2e/browser.sh"

prepare_app
port=$(free_port) || fail "no free port"
url="http://127.0.0.1:$port"
configure() { write_ini "[LCD]" "ID=Epson kompatibel comport 5" "$@" "[WEBB]" "Port=$port" "Adress=127.0.0.1"; }
configure
start_com_port 5
start_server "$app"
expect "the log's start of the web page" 1 events_matching "Web page served on 127\.0\.0\.1:$port"

# expect_rows WHAT "ROW 1|ROW 2": the page shows these rows (5 s at most).
expect_rows() { expect "$1" "$2" browser_rows; }
# expect_shown WHAT "ROW 1|ROW 2": the serial display (its bytes decoded by vfd-sim) and the page
# both show these rows.
display_rows() { "$VFD_SIM" --decode "$E2E_WORK/com5.bin" | paste -sd '|'; }
expect_shown() {
  expect "$1 on the display" "$2" display_rows
  expect_rows "$1" "$2"
}

# 1. The rows.
browser_start
browser_open "$url/" 1280 720 || fail "the page did not open"
expect_shown "the greeting" "Kelvo               |Vovovozudar         "
expect "no corner message while connected" "" browser_status

# Each request (code and fields, "|" between them) and the rows it gives.
requests=(
  "1|Välkommen åter|Kassa 3"
  "1|Pris: 12,50 €|ÅÄÖ åäö éü"
  "2|Summa|123,50|Kontant|200,00"
  "2|Att betala|1 234,00 €|Växel|0,50 €"
  "1|12345678901234567890|"
  "1||Bara rad två"
)
rows=(
  "Välkommen åter      |Kassa 3             "
  "Pris: 12,50 €       |ÅÄÖ åäö éü          "
  "Summa         123,50|Kontant       200,00"
  "Att betal 1 234,00 €|Växel         0,50 €"
  "12345678901234567890|                    "
  "                    |Bara rad två        "
)
for i in "${!requests[@]}"; do
  IFS='|' read -r -a fields <<<"${requests[$i]}"
  check "request ${requests[$i]}" 0 send "${fields[@]}"
  if [[ "${rows[$i]}" == *€* ]]; then  # a letter the display's character set may lack
    expect_rows "the rows of ${requests[$i]}" "${rows[$i]}"
  else
    expect_shown "the rows of ${requests[$i]}" "${rows[$i]}"
  fi
done
# The newest of requests sent back to back wins.
send 1 Först Ett >/dev/null && send 1 Sedan Två >/dev/null && send 2 Sist 1,00 Tre 3,00 >/dev/null ||
  fail "the burst was not answered"
expect_rows "the newest of a burst" "Sist            1,00|Tre             3,00"
e2e_checks=$((e2e_checks + 1))
[ "$(mirror)" = "Sist 1,00|Tre 3,00" ] || fail "the mirror shows [$(mirror)]"
check "a request for the pictures" 0 send 2 "Att betala" "123,50 €" "Växel" "76,50 €"
shown="Att betala  123,50 €|Växel        76,50 €"
expect_rows "the rows for the pictures" "$shown"
browser_screenshot web-page-wide

for size in 1024x768 800x1280; do
  browser_open "$url/" "${size%x*}" "${size#*x}" || fail "the page did not open at $size"
  expect_rows "the current rows in a page opened late, $size" "$shown"
  browser_screenshot "web-page-tablet-$size"
done
# A mark in the page's own state, which a reload would lose.
browser_eval "window.kelvoTestMark = 'kept'; return 1;" >/dev/null

# 2. The server ended and started again, the page left open.
stop_server
has_status() { [ -n "$(browser_status)" ] && echo 1; }
expect "the corner message while the server is down" 1 has_status
expect_rows "the last rows kept while the server is down" "$shown"
sleep 3  # the message fades in after 2 s, so that a short drop goes unseen
browser_screenshot web-page-no-contact
configure "Div_FastC1=J" "Div_FastC2=J"
start_com_port 5
start_server "$app"
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
restarted=$(now_ms)
centred="       Kelvo        |   Vovovozudar      "
until [ "$(browser_rows)" = "$centred" ] || [ $(($(now_ms) - restarted)) -gt 3000 ]; do
  sleep 0.05
done
e2e_checks=$((e2e_checks + 1))
[ "$(browser_rows)" = "$centred" ] ||
  fail "the centred greeting 3 s after the restart: [$(browser_rows)], expected [$centred]"
echo "the page showed the greeting again $(($(now_ms) - restarted)) ms after the server's start-up"
expect "the centred greeting on the display" "$centred" display_rows
expect "no corner message once connected again" "" browser_status
expect "the page was not reloaded" kept browser_eval "return window.kelvoTestMark || 'reloaded';"
check "a request after the restart" 0 send 1 Igen Tack
expect_shown "the centred rows after the restart" "       Igen         |       Tack         "

# 3. Bad clients, all at once, each holding on for 20 s at most.
status_of() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$@" || true; }
expect_refused() {  # the server answers WHAT with one of the codes given, or closes
  local what=$1 got
  got=$(status_of "${@:3}")
  e2e_checks=$((e2e_checks + 1))
  [[ " $2 000 " == *" $got "* ]] || fail "$what: $got, expected one of $2 or a closed connection"
}
big=$(head -c 70000 /dev/zero | tr '\0' a)
expect_refused "an oversized header" "400 413 431" -H "X-Big: $big" "$url/"
expect_refused "an oversized request line" "400 414 431" "$url/$big"
bad_pids=()
perl "$E2E_SRC/tests/e2e/bad_clients.pl" "$port" no-reader 20 >"$E2E_WORK/no-reader.out" 2>&1 &
bad_pids+=($!)
perl "$E2E_SRC/tests/e2e/bad_clients.pl" "$port" no-line-end 20 >"$E2E_WORK/no-line-end.out" 2>&1 &
bad_pids+=($!)
perl "$E2E_SRC/tests/e2e/bad_clients.pl" "$port" idle 50 20 >"$E2E_WORK/idle.out" 2>&1 &
idle_pid=$!
bad_pids+=("$idle_pid")
sleep 1
expect_refused "a client beyond the limit, the idle ones holding their places" 503 "$url/"
check "round trips during the bad clients" 0 send --repeat 200 1 Under Angrepp
echo "round trips during the bad clients: $(cat "$E2E_WORK/out")"
expect_shown "the page's update during the bad clients" "       Under        |     Angrepp        "
expect "the page still connected" "" browser_status
for word in Ett Två Tre; do
  send 2 "$word" 1,00 Summa 9,00 >/dev/null || fail "no answer to $word"
done
expect_rows "the newest during the bad clients" "Tre             1,00|Summa           9,00"
wait "$idle_pid"
idle_report=$(tail -n 1 "$E2E_WORK/idle.out")
e2e_checks=$((e2e_checks + 1))
[[ "$idle_report" =~ ^50\ of\ 50\ closed\ by\ the\ server ]] ||
  fail "idle connections not cut: $(cat "$E2E_WORK/idle.out")"
echo "idle connections: $idle_report"
for pid in "${bad_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
echo "a request without line ends: $(paste -sd ' ' "$E2E_WORK/no-line-end.out")"
e2e_checks=$((e2e_checks + 1))
[ "$(status_of "$url/")" = 200 ] || fail "the page is not served after the bad clients"
check "a round trip after the bad clients" 0 send 1 Efter Angreppet
expect_shown "the page's update after the bad clients" "       Efter        |     Angreppet      "
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"

# 4. Nothing but the page and its stream.
for path in /nothing /events/more /index.html /favicon.ico; do
  e2e_checks=$((e2e_checks + 1))
  [ "$(status_of "$url$path")" = 404 ] || fail "GET $path: $(status_of "$url$path"), expected 404"
done
for method in POST PUT DELETE HEAD OPTIONS; do
  e2e_checks=$((e2e_checks + 1))
  how=(-X "$method")
  [ "$method" = HEAD ] && how=(-I)  # no body to wait for
  got=$(status_of "${how[@]}" "$url/")
  [ "$got" = 405 ] || fail "$method /: $got, expected 405"
done
# The security headers, lower case, sorted: of the page, of a 404 and of the stream. Of the
# content security policy, the directives that keep the page to itself and out of frames.
security_headers() {
  curl -s -D - -o /dev/null --max-time 2 "$@" | tr -d '\r' | tr 'A-Z' 'a-z' |
    grep -E '^(x-frame-options|x-content-type-options|cache-control|content-security-policy):' |
    sed -E "/^content-security-policy:/{s/^[^:]*: */csp /; s/; */\ncsp /g}" |
    grep -E "^(csp (default-src|connect-src|frame-ancestors) |[a-z-]+: )" | sort | paste -sd '|'
}
headers="cache-control: no-store|csp connect-src 'self'|csp default-src 'none'|csp frame-ancestors 'none'|x-content-type-options: nosniff|x-frame-options: deny"
expect "the page's headers" "$headers" security_headers "$url/"
expect "a 404's headers" "$headers" security_headers "$url/nothing"
expect "the stream's headers" "$headers" security_headers "$url/events"
expect "the page's type" "text/html; charset=utf-8" \
  curl -s -o /dev/null -w '%{content_type}' "$url/"
first_event() { curl -s -N --max-time 2 "$url/events" | grep -m 1 '^data:' || true; }
expect "the stream's first event: the current rows" \
  'data: {"row1":"       Efter        ","row2":"     Angreppet      "}' first_event
expect "the page's references to other resources" 0 browser_eval \
  "return document.querySelectorAll('[src], [href], link, iframe, object, embed, img').length;"
e2e_checks=$((e2e_checks + 1))
sales=$(log_events | grep -E 'Välkommen|Kassa|Summa|Kontant|Angrepp|Tack' || true)
[ -z "$sales" ] || fail "sales texts in the log: $sales"

stop_server
browser_stop
e2e_checks=$((e2e_checks + 1))
[ "$(log_events | tail -n 1)" = Ended ] || fail "the log's last event: $(log_events | tail -n 1)"

finish
