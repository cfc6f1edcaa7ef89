#!/usr/bin/env bash
# The local API from a web till's page in a real browser (headless Chromium), the server with a
# serial display and a drawer on a network printer (a local listener), [API] on 127.0.0.1 and one
# allowed site. The pages are served by a site of their own on 127.0.0.2 (page_server.pl): the
# allowed site on one port, a site not allowed on another.
#   1. The allowed site's page, through the sample client kelvo-till.js, shows rows (Swedish
#      letters, the euro sign, a letter outside code page 1252 that becomes its base letter and a
#      character that has none), shows amounts and opens the drawer: the serial display's bytes
#      are those that the same requests sent by kelvo-send give, and the drawer's receiver gets
#      one kick, as for kelvo-send's drawer request. The calls after the first come on the
#      connection the server kept: the page's timing of them (which the server lets the allowed
#      site read) shows no connecting.
#   2. The client's refusals as the page sees them: a wrong key (401), a request of the wrong
#      shape (400 with the server's words), a second drawer request within the second (429 with
#      the wait), each with nothing on the line or at the drawer but the first drawer request's
#      kick.
#   3. The page of a site that is not allowed: each call fails in the page, and no byte reaches
#      the display or the drawer.
#   4. Plain HTML forms posted at the API, by either site's page (a JSON-looking text/plain body,
#      an urlencoded one): nothing happens.
#   Pictures of the allowed page after its calls, of the other page and of what a form gets.
. "$(dirname "$0")/lib.sh" "$1"
. "$E2E_SRC/tests/e2e/browser.sh"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

helpers=()
trap 'browser_stop; stop_background helpers; stop_printers; e2e_cleanup' EXIT

# The site: till.html beside the sample client, on 127.0.0.2; start_site NAME starts one more
# and sets $site to its origin.
pages="$E2E_WORK/pages"
mkdir -p "$pages"
cp "$E2E_SRC/tests/e2e/api_till_page.html" "$pages/till.html"
cp "$E2E_SRC/docs/samples/kelvo-till.js" "$pages/"
start_site() {
  perl "$E2E_SRC/tests/e2e/page_server.pl" 127.0.0.2 "$pages" >"$E2E_WORK/$1.port" \
    2>>"$E2E_WORK/sites.log" &
  helpers+=($!)
  for _ in $(seq 1 100); do
    [ -s "$E2E_WORK/$1.port" ] && break
    sleep 0.05
  done
  [ -s "$E2E_WORK/$1.port" ] || fail "no site $1: $(cat "$E2E_WORK/sites.log")"
  site="http://127.0.0.2:$(<"$E2E_WORK/$1.port")"
}
start_site allowed
allowed=$site
start_site other
other=$site

# The drawer: a network printer's raw port on 127.0.0.1 (its kicks are its connections).
drawer_port=$(free_port) || fail "no free port"
start_printer "$drawer_port"

api_port=$(free_port) || fail "no free port"
api="http://127.0.0.1:$api_port"
key=$(head -c 32 /dev/urandom | base64 | tr '+/' '-_' | tr -d '=')
prepare_app
write_ini "[LCD]" "ID=Epson kompatibel comport 7" \
  "[CASHDRAWER]" "ID=NÄTSKRIVARE:127.0.0.1:$drawer_port" \
  "[API]" "Port=$api_port" "Adress=127.0.0.1" "Nyckel=$key" "Ursprung=$allowed"
start_com_port 7
start_server "$app"
wait_for_output 1 events_matching "Local API served on 127\.0\.0\.1:$api_port.*" ||
  fail "the log does not say that the API is served: $(log_events | grep -i api)"

line="$E2E_WORK/com7.bin"
display() { "$VFD_SIM" --decode "$line" | paste -sd '|'; }
line_size() { stat -c %s "$line"; }
# open_till SITE [KEY]: the site's till.html, configured with the API and KEY (default the key),
# loaded anew (a page that only changes its fragment is not).
open_till() {
  webdriver "$browser_session" open about:blank
  browser_open "$1/till.html#api=$api&key=${2:-$key}" 1024 640 || fail "$1/till.html did not open"
  expect "the page's client loaded at $1" true browser_eval "return window.tillReady === true;"
}
# call NAME ARGUMENTS-AS-JSON: the client's call in the page, its outcome.
call() { browser_eval "return tillCall('$1', $2);"; }
# once WHAT EXPECTED COMMAND...: COMMAND, run once (a request is not to be repeated), prints
# EXPECTED.
once() {
  local what=$1 expected=$2 got
  shift 2
  e2e_checks=$((e2e_checks + 1))
  got=$("$@" 2>&1) || true
  [ "$got" = "$expected" ] || fail "$what: [$got], expected [$expected]"
}
# nothing_more BYTES KICKS WHAT: a moment later, no byte more on the display's line nor at the drawer.
nothing_more() {
  local bytes=$1 drawer=$2
  sleep 0.5
  e2e_checks=$((e2e_checks + 1))
  [ "$(line_size)" = "$bytes" ] && [ "$(connections)" = "$drawer" ] ||
    fail "$3: the display's line $(line_size) bytes (was $bytes), the drawer [$(connections)] (was [$drawer])"
}

# 1. The allowed site, the same requests as kelvo-send's. Each display request is shown before
# the next is sent, so that none is passed over for a newer one; both runs start from the same
# rows.
requests=(
  'showRows|["Välkommen åter", "Pris: 12,50 €"]|1|Välkommen åter|Pris: 12,50 €'
  'showAmounts|[[["Kaffe", "25,00"], ["Summa", "43,50"]]]|2|Kaffe|25,00|Summa|43,50'
  'showRows|["Dvořák", "Te ☕ 😀"]|1|Dvorák|Te ? ?'
)
shown=(
  "Välkommen åter      |Pris: 12,50         "
  "Kaffe          25,00|Summa          43,50"
  "Dvorák              |Te ? ?              "
)
from_same_rows() {
  check "the rows both runs start from" 0 send 1 Start Läge
  expect "the rows both runs start from" "Start               |Läge                " display
}
browser_start
open_till "$allowed"
from_same_rows
page_start=$(line_size)
for i in "${!requests[@]}"; do
  IFS='|' read -r name args _ <<<"${requests[$i]}"
  once "$name $args from the page" taken call "$name" "$args"
  expect "the display after $name $args" "${shown[$i]}" display
done
page_end=$(line_size)
once "openDrawer() from the page" taken call openDrawer '[]'
expect "the drawer's kick for the page's request" 1b700019fa connections
expect "the page's later calls on the kept connection: no time connecting" "0 0|0 0|0 0" \
  browser_eval "return performance.getEntriesByType('resource')
    .filter((e) => e.name.startsWith('$api/api/')).slice(1)
    .map((e) => [e.connectStart - e.fetchStart, e.connectEnd - e.connectStart].join(' ')).join('|');"
browser_screenshot api-browser-allowed
from_same_rows
send_start=$(line_size)
for i in "${!requests[@]}"; do
  IFS='|' read -r -a fields <<<"${requests[$i]}"
  check "kelvo-send ${fields[*]:2}" 0 send "${fields[@]:2}"
  expect "the display after kelvo-send ${fields[*]:2}" "${shown[$i]}" display
done
send_end=$(line_size)
tail -c +$((page_start + 1)) "$line" | head -c $((page_end - page_start)) >"$E2E_WORK/page.bin"
tail -c +$((send_start + 1)) "$line" | head -c $((send_end - send_start)) >"$E2E_WORK/send.bin"
e2e_checks=$((e2e_checks + 1))
cmp -s "$E2E_WORK/page.bin" "$E2E_WORK/send.bin" ||
  fail "the page's bytes on the display differ from kelvo-send's: $(xxd -p "$E2E_WORK/page.bin" | tr -d '\n') against $(xxd -p "$E2E_WORK/send.bin" | tr -d '\n')"
sleep 1.1  # the drawer takes a request of the API's once a second
check "kelvo-send 3" 0 send 3
expect "the drawer's kick for kelvo-send's request, the same" "1b700019fa|1b700019fa" connections

# 2. Refusals as the page sees them, nothing done but the first drawer request.
sleep 1.1
bytes=$(line_size) drawer=$(connections)
once "two drawer requests within the second: the first taken" taken call openDrawer '[]'
once "two drawer requests within the second: the second refused" \
  "429 drawer requests come too often: at most one a second; retry after 1" \
  call openDrawer '[]'
expect "the one kick of the two requests" "$drawer|1b700019fa" connections
drawer=$(connections)
said=$(call showAmounts '[[["Kaffe"]]]')
e2e_checks=$((e2e_checks + 1))
[[ "$said" == "400 the request is not what the server takes: "?* ]] ||
  fail "a request of the wrong shape: [$said]"
echo "the page's words for a request of the wrong shape: $said"
wrong_key=${key%?}$([ "${key: -1}" = A ] && echo B || echo A)
open_till "$allowed" "$wrong_key"
once "a wrong key" "401 the key is missing or wrong: compare it with Nyckel= in the till's KELVOVFD.INI" \
  call showRows '["Fel", "Nyckel"]'
once "a wrong key's drawer request" \
  "401 the key is missing or wrong: compare it with Nyckel= in the till's KELVOVFD.INI" \
  call openDrawer '[]'
nothing_more "$bytes" "$drawer" "the refused requests"

# 3. A site that is not allowed: the calls fail in the page, nothing reaches the till's devices.
sleep 1.1
open_till "$other"
for request in 'showRows|["Annan", "Sajt"]' 'showAmounts|[[["Annan", "1,00"], ["Sajt", "2,00"]]]' \
  'openDrawer|[]'; do
  IFS='|' read -r name args <<<"$request"
  outcome=$(call "$name" "$args")
  e2e_checks=$((e2e_checks + 1))
  [[ "$outcome" == "0 no answer: the server does not run there, or the browser refused the call"* ]] ||
    fail "$name from a site not allowed: [$outcome]"
done
echo "the page's words for a site not allowed: $outcome"
browser_screenshot api-browser-other-site
nothing_more "$bytes" "$drawer" "a site not allowed"

# 4. Plain forms at the API, from either site: nothing happens.
for site in "$allowed" "$other"; do
  for target in "rows text" "amounts text" "drawer form" "rows form"; do
    read -r path kind <<<"$target"
    open_till "$site"
    browser_eval "return tillPost('$api/api/$path', '$kind');" >/dev/null
    sleep 0.3
    [ "$site$target" = "${allowed}rows text" ] && browser_screenshot api-browser-form
  done
done
nothing_more "$bytes" "$drawer" "forms posted at the API"
check "the server still takes the register's requests" 0 send 1 Efter Formulären
expect "the rows after the forms" "Efter               |Formulären          " display

stop_server
browser_stop
e2e_checks=$((e2e_checks + 1))
sales=$(log_events | grep -E 'Välkommen|Kaffe|Summa|Dvor|Annan|Formul|Läge|Nyckel' || true)
[ -z "$sales" ] || fail "sales texts in the log: $sales"
echo "the log's lines of the API:"
log_events | { grep -i 'api' || true; } | sed 's/^/  /'

finish
