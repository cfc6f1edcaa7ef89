#!/usr/bin/env bash
# The web page of the rows in a real browser (headless Chromium on 127.0.0.1), the server with
# [WEBB] on 127.0.0.1 (then on every address) and a serial display:
#   1. The page shows the greeting when it opens, then, after each request sent with kelvo-send,
#      exactly the two 20-character rows the display shows (Swedish letters and the euro sign as
#      Unicode, label/amount rows with the amount ending in the last column, the newest request
#      winning), and no corner message while it is connected.
#   2. The server ended: the corner message says so and the rows stay; started again (with both
#      rows now centred): the same page, never reloaded, shows the centred greeting within 3 s.
#   3. Bad clients, each from an address of its own (127.0.0.x, as other computers of the shop):
#      one holding 10 update streams and 20 idle connections gets four places and 503 beyond them;
#      a client that never reads, a request without line ends, idle connections (cut after 10 s)
#      and a loop of 1000 connections leave the register's round trip and the page's updates
#      unharmed, and a page opened meanwhile loads and follows the rows. Error answers are read by
#      the client (an oversized header of 4 MiB, a form of 1 MiB sent to the page), not reset.
#   4. Only GET and HEAD of the page and of its update stream, to a Host that names the page (421
#      otherwise), the stream not for another site's page (403): everything else 404, other
#      methods 405; the security headers on every answer; the page needs nothing but itself; the
#      log names no sales text, and each address at most a few times.
#   5. The page on every address of the till: the address connected to, localhost and the
#      computer's name (in any case) name it; another name, or another of the till's addresses,
#      does not.
#   6. Pictures of the page at a wide screen's size and a tablet's (lying and standing), and with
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

# 3. Bad clients, all at once, each holding on for 20 s at most, each from an address of its own
# as another computer of the shop would be: 127.0.0.2 with 10 update streams and then 20 idle
# connections, a client that never reads, a request without line ends, two idle connections and
# a loop of 1000 connections. The page, opened anew from 127.0.0.1, loads and follows the rows.
status_of() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$@" || true; }
expect_status() {  # WHAT CODE CURL-ARGUMENTS...: the answer's status, read by the client
  local what=$1 got
  got=$(status_of "${@:3}")
  e2e_checks=$((e2e_checks + 1))
  [ "$got" = "$2" ] || fail "$what: $got, expected $2"
}
bad_clients() { perl "$E2E_SRC/tests/e2e/bad_clients.pl" --from "$@"; }
# Error answers are read, not reset, though the client sends more than the server reads.
big=$(head -c 70000 /dev/zero | tr '\0' a)
expect_status "an oversized header" 400 -H "X-Big: $big" "$url/"
expect_status "an oversized request line" 400 "$url/$big"
big_head=$(bad_clients 127.0.0.5 "$port" big-head 4194304 | tail -n 1)
e2e_checks=$((e2e_checks + 1))
[[ "$big_head" =~ ^sent\ all\ [0-9]+\ bytes,\ answer:\ HTTP/1\.1\ 400\ Bad\ Request$ ]] ||
  fail "a header of 4 MiB: $big_head"
head -c 1048576 /dev/zero | tr '\0' a >"$E2E_WORK/form"
expect_status "a form of 1 MiB sent to the page" 405 -H 'Expect:' \
  -H 'Content-Type: application/x-www-form-urlencoded' --data-binary "@$E2E_WORK/form" "$url/"

bad_pids=()
bad_clients 127.0.0.2 "$port" streams 10 20 >"$E2E_WORK/streams.out" 2>&1 &
bad_pids+=($!)
for _ in $(seq 1 50); do grep -q connected "$E2E_WORK/streams.out" && break; sleep 0.1; done
bad_clients 127.0.0.2 "$port" idle 20 20 >"$E2E_WORK/idle.out" 2>&1 &
bad_pids+=($!)
bad_clients 127.0.0.3 "$port" no-reader 20 >"$E2E_WORK/no-reader.out" 2>&1 &
bad_pids+=($!)
bad_clients 127.0.0.4 "$port" no-line-end 20 >"$E2E_WORK/no-line-end.out" 2>&1 &
bad_pids+=($!)
bad_clients 127.0.0.6 "$port" idle 2 20 >"$E2E_WORK/cut.out" 2>&1 &
bad_pids+=($!)
sleep 1
expect_status "another request from 127.0.0.2, which holds its four places" 503 \
  --interface 127.0.0.2 "$url/"
browser_open "$url/" 1024 768 || fail "the page did not open during the bad clients"
expect_rows "the current rows in a page opened during the bad clients" \
  "       Igen         |       Tack         "
check "round trips during the bad clients" 0 send --repeat 200 1 Under Angrepp
echo "round trips during the bad clients: $(cat "$E2E_WORK/out")"
expect_shown "the page's update during the bad clients" "       Under        |     Angrepp        "
expect "the page still connected" "" browser_status
for word in Ett Två Tre; do
  send 2 "$word" 1,00 Summa 9,00 >/dev/null || fail "no answer to $word"
done
expect_rows "the newest during the bad clients" "Tre             1,00|Summa           9,00"
flood=$(bad_clients 127.0.0.7 "$port" flood 1000)
echo "a loop of connections from 127.0.0.7: $flood"
expect_status "the page during the bad clients" 200 "$url/"
for pid in "${bad_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
report() { paste -sd ' ' "$E2E_WORK/$1.out"; }
echo "10 streams from 127.0.0.2: $(report streams)"
echo "20 idle connections from 127.0.0.2: $(report idle)"
echo "2 idle connections from 127.0.0.6: $(report cut)"
echo "a request without line ends: $(report no-line-end)"
e2e_checks=$((e2e_checks + 3))
[[ "$(report streams)" =~ 4\ 200,\ 6\ 503\ 6\ of\ 10\ closed ]] ||
  fail "127.0.0.2's streams: four places, the others refused: $(report streams)"
[[ "$(report idle)" =~ 20\ of\ 20\ closed\ by\ the\ server ]] ||
  fail "127.0.0.2's idle connections, beyond its four places, not refused: $(report idle)"
[[ "$(report cut)" =~ 2\ of\ 2\ closed\ by\ the\ server,\ the\ last\ after\ 1[0-2]\. ]] ||
  fail "idle connections not cut after 10 s: $(report cut)"
expect_status "the page after the bad clients" 200 "$url/"
check "a round trip after the bad clients" 0 send 1 Efter Angreppet
expect_shown "the page's update after the bad clients" "       Efter        |     Angreppet      "
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"

# 4. Nothing but the page and its stream, to the page's own name and site.
for path in /nothing /events/more /index.html /favicon.ico; do
  expect_status "GET $path" 404 "$url$path"
done
for method in POST PUT DELETE OPTIONS; do
  expect_status "$method /" 405 -X "$method" "$url/"
done
expect "what 405 allows" "allow: GET, HEAD" \
  bash -c "curl -s -D - -o /dev/null -X POST '$url/' | tr -d '\r' | grep -i '^allow:' | sed 's/^[Aa]llow/allow/'"
expect "HEAD of the page: its head alone" "200 0" \
  curl -s -I -o /dev/null -w '%{http_code} %{size_download}' "$url/"
expect_status "another name for the till" 421 -H "Host: rebound.example:$port" "$url/"
expect_status "the till's address without the page's port" 421 -H "Host: 127.0.0.1" "$url/"
expect_status "the stream for another site's page" 403 -H "Origin: http://shop.example" \
  "$url/events"
expect_status "the stream for a cross-site request" 403 -H "Sec-Fetch-Site: cross-site" \
  "$url/events"
# The security headers, lower case, sorted: of the page, of a 404 and of the stream. Of the
# content security policy, the directives that keep the page to itself and out of frames.
security_headers() {
  curl -s -D - -o /dev/null --max-time 2 "$@" | tr -d '\r' | tr 'A-Z' 'a-z' |
    grep -E '^(x-frame-options|x-content-type-options|cache-control|content-security-policy|cross-origin-resource-policy):' |
    sed -E "/^content-security-policy:/{s/^[^:]*: */csp /; s/; */\ncsp /g}" |
    grep -E "^(csp (default-src|connect-src|frame-ancestors) |[a-z-]+: )" | sort | paste -sd '|'
}
headers="cache-control: no-store|cross-origin-resource-policy: same-origin|csp connect-src 'self'|csp default-src 'none'|csp frame-ancestors 'none'|x-content-type-options: nosniff|x-frame-options: deny"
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

# 5. The page on every address of the till, as the installer sets it up: the address a browser
# connects to, localhost and the computer's name name it; any other name does not.
stop_server
write_ini "[LCD]" "ID=Epson kompatibel comport 5" "Div_FastC1=J" "Div_FastC2=J" "[WEBB]" "Port=$port"
start_com_port 5
start_server "$app"
expect "the log's start of the web page on every address" 1 \
  events_matching "Web page served on (\[::\]|0\.0\.0\.0):$port"
for page in "http://127.0.0.2:$port/" "http://localhost:$port/"; do
  browser_open "$page" 1024 768 || fail "$page did not open"
  expect_rows "the greeting at $page" "$centred"
done
check "a request with the page open at localhost" 0 send 1 Alla Adresser
expect_rows "the rows at localhost" "       Alla         |     Adresser       "
computer=$(hostname | tr 'a-z' 'A-Z')
expect_status "the computer's name, in capitals" 200 --resolve "$computer:$port:127.0.0.1" \
  "http://$computer:$port/"
expect_status "another name for the till" 421 -H "Host: rebound.example:$port" \
  "http://127.0.0.2:$port/"
expect_status "another of the till's addresses than the one connected to" 421 \
  -H "Host: 127.0.0.3:$port" "http://127.0.0.2:$port/"
e2e_checks=$((e2e_checks + 1))
sales=$(log_events | grep -E 'Välkommen|Kassa|Summa|Kontant|Angrepp|Tack|Adresser' || true)
[ -z "$sales" ] || fail "sales texts in the log: $sales"

stop_server
browser_stop
e2e_checks=$((e2e_checks + 1))
[ "$(log_events | tail -n 1)" = Ended ] || fail "the log's last event: $(log_events | tail -n 1)"
# The visitors: a line for each address's first connection, then its counts at most once a
# minute and at the end; the loop of 1000 connections is two lines that count every one.
echo "the log's lines of the web page's visitors:"
log_events | { grep '^Web page visit' || true; } | sed 's/^/  /'
lines_of() { log_events | grep -cE "127\.0\.0\.$1([^0-9]|$)" || true; }
for n in 2 3 4 5 6 7; do
  e2e_checks=$((e2e_checks + 1))
  [ "$(lines_of $n)" -le 3 ] || fail "127.0.0.$n, a bad client, in $(lines_of $n) lines of the log"
done
e2e_checks=$((e2e_checks + 1))
flood_count=$(log_events | { grep -E '^Web page visits from 127\.0\.0\.7 ' || true; } |
  sed -E 's/.*: ([0-9]+) connected, ([0-9]+) refused/\1 \2/' | awk '{n += $1 + $2} END {print n + 1}')
[ "$flood_count" = 1000 ] || fail "the loop of 1000 connections counted as $flood_count"

finish
