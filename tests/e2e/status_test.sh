#!/usr/bin/env bash
# The till's status for the shop's monitoring (GET /status on the web page's port), the server
# under Wine with a serial display on a pseudo-terminal and a Sharp drawer whose library is
# missing, the answers read with curl and parsed as JSON:
#   1. After the start: the display connected since a moment of this run, no request yet, the
#      drawer's kind with no opening or failure, the version the log names, no page open.
#   2. Requests counted with the time of the last; a drawer request that fails counted with its
#      time and the log's words; a page's update stream counted as a client.
#   3. 100 reads of /status send no byte to the display's line and change no figure.
#   3a. GET /metrics: the same figures in Prometheus' text, read by the Prometheus client's own
#      parser; the Sharp drawer's state unknown, so no kelvo_drawer_open at all.
#   3b. [STATUS] Fil=: the same text in the file, read by the same parser, following the requests
#      within 2 s, replaced whole (a new file each time, nothing left beside it).
#   4. Only to the till's name and its own site: another site's page gets 403, another name 421,
#      for /status and /metrics alike.
#   5. The display's line goes away while no request comes: within 3 s the display is "lost", why
#      naming the COM port (the server looks at the idle line every 2 s); a request meanwhile is
#      answered; the line back at the same place: "connected" again by itself.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app
port=$(free_port) || fail "no free port"
url="http://127.0.0.1:$port"
status_file="$E2E_WORK/status.prom"
write_ini "[LCD]" "ID=Epson kompatibel comport 5" "[CASHDRAWER]" "ID=SHARPUPV5500D1" \
  "[WEBB]" "Port=$port" "Adress=127.0.0.1" "[STATUS]" "Fil=Z:${status_file//\//\\}"
start_com_port 5
line_pid=$PTY_LINE_PID line_fd=$PTY_LINE_FD
start_server "$app"
expect "the log's start of the web page" 1 events_matching "Web page served on 127\.0\.0\.1:$port"

answer="$E2E_WORK/status.json"
# Reads /status into $answer; prints "HTTP-STATUS CONTENT-TYPE".
read_status() {
  : >"$answer"
  curl -s -o "$answer" -w '%{http_code} %{content_type}' --max-time 5 "$@" "$url/status" || true
}
# fields PATH...: each field of the answer read last (PATH as display.state), as JSON, one a line:
# strings quoted, numbers bare, null as null. Fails when the answer is no JSON object of UTF-8
# or lacks a field.
fields() { json_fields "$answer" "$@"; }
# status PATH...: the fields of a new answer, joined by "|".
status() { read_status >/dev/null && fields "$@" | paste -sd '|'; }

now() { date -u +%s; }
# A time of the answer ("YYYY-MM-DDThh:mm:ssZ", quoted) as seconds since 1970; nothing for any
# other value.
seconds_of() {
  [[ "$1" =~ ^\"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z)\"$ ]] &&
    date -u -d "${BASH_REMATCH[1]}" +%s
}
# check_time WHAT VALUE FROM TO: VALUE is a time of the answer from FROM to TO (seconds, both
# included).
check_time() {
  local at
  e2e_checks=$((e2e_checks + 1))
  at=$(seconds_of "$2") || { fail "$1: $2 is no time of the answer"; return; }
  if [ "$at" -lt "$3" ] || [ "$at" -gt "$4" ]; then
    fail "$1: $2, not from $(date -u -d "@$3" +%T) to $(date -u -d "@$4" +%T)"
  fi
}
# expect_fields WHAT "VALUE|..." PATH...: the fields of an answer now (no waiting).
expect_fields() {
  local what=$1 expected=$2 got
  shift 2
  e2e_checks=$((e2e_checks + 1))
  got=$(status "$@" 2>&1)
  [ "$got" = "$expected" ] || fail "$what: [$got], expected [$expected]"
}
# poll_status EXPECTED MOST-MS PATH...: reads /status every 100 ms until the fields are EXPECTED;
# prints how many milliseconds that took, or fails after MOST-MS.
ms() { date +%s%3N; }
poll_status() {
  local expected=$1 most=$2 start
  shift 2
  start=$(ms)
  while true; do
    [ "$(status "$@" 2>/dev/null)" = "$expected" ] && { echo $(($(ms) - start)); return 0; }
    [ $(($(ms) - start)) -lt "$most" ] || return 1
    sleep 0.1
  done
}

# 1. After the start.
started_by=$(now)
# The status file's first text, and the file it is (its inode), before any request.
expect "the status file written at the start" 1 \
  bash -c "grep -c '^kelvo_requests_total{source=\"register\"} 0\$' '$status_file' 2>/dev/null"
first_inode=$(stat -c %i "$status_file")
e2e_checks=$((e2e_checks + 1))
got=$(read_status)
[ "$got" = "200 application/json" ] || fail "the answer's status and type: $got"
version=$(log_events | sed -n -E 's/^Started kelvovfd ([^:]+): .*/\1/p')
expect_fields "the program and the display after the start" \
  "\"$version\"|\"Epson kompatibel comport 5\"|\"serial\"|\"connected\"|\"\"" \
  version display.identifier display.kind display.state display.why
expect_fields "the drawer, the requests and the page after the start" \
  '"SHARPUPV5500D1"|0|0|null|0|null|0|"unknown"|null' drawer.kind drawer.opened drawer.failed \
  drawer.lastFailure requests.count requests.last webPage.clients drawer.state drawer.openSince
read -r started since < <(status started display.since | tr '|' ' ')
# The server started within this test's last minute, and connected its display after it started.
check_time "the start" "$started" $((started_by - 60)) "$started_by"
check_time "the display connected since" "$since" "$(seconds_of "$started")" "$started_by"

# 2. Requests, a drawer request that fails, a page open.
before=$(now)
check "a request" 0 send 1 "Välkommen" "Kassa 3"
check "a second request" 0 send 2 "Summa" "12,50" "Kontant" "20,00"
after=$(now)
expect_fields "two requests" 2 requests.count
check_time "the last request" "$(status requests.last)" "$before" "$after"
expect_fields "the display's state unchanged by requests" "\"connected\"|$since" \
  display.state display.since

before=$(now)
check "a drawer request" 0 send 3
reason='"Sharp drawer 1 not opened: the drawer library or its OpenDrawer is missing"'
poll_status "1|$reason" 5000 drawer.failed drawer.lastFailure.reason >/dev/null ||
  fail "the drawer's failure: [$(status drawer.failed drawer.lastFailure)]"
check_time "the drawer's last failure" "$(status drawer.lastFailure.time)" "$before" "$(now)"
expect_fields "the drawer never opened, three requests" 0\|3 drawer.opened requests.count
expect "the failure in the log, in the same words" 1 \
  events_matching 'Sharp drawer 1 not opened: the drawer library or its OpenDrawer is missing'

# A page's update stream is a client of the page; the monitoring's own request is not.
curl -s -N --max-time 30 "$url/events" >"$E2E_WORK/events.out" 2>&1 &
stream_pid=$!
expect "a page open" 1 status webPage.clients
kill "$stream_pid" 2>/dev/null || true
wait "$stream_pid" 2>/dev/null || true
expect "the page closed" 0 status webPage.clients

# 3. 100 reads of /status: the display's line and the figures as they were. (The requests' bytes
# have reached the line once its size stays the same for half a second.)
line_bytes() { stat -c %s "$E2E_WORK/com5.bin"; }
for _ in $(seq 1 20); do
  size=$(line_bytes)
  sleep 0.5
  [ "$(line_bytes)" = "$size" ] && break
done
cp "$E2E_WORK/com5.bin" "$E2E_WORK/com5-before.bin"
figures=(drawer requests display)
figures_before=$(status "${figures[@]}")
refused=0
for _ in $(seq 1 100); do
  [ "$(read_status)" = "200 application/json" ] || refused=$((refused + 1))
done
sleep 0.5
e2e_checks=$((e2e_checks + 4))
[ -s "$E2E_WORK/com5-before.bin" ] || fail "the display's line shows no bytes at all"
[ "$refused" = 0 ] || fail "$refused of 100 reads of /status not answered 200"
cmp -s "$E2E_WORK/com5-before.bin" "$E2E_WORK/com5.bin" ||
  fail "the display's line got bytes while /status was read: $(cmp -l "$E2E_WORK/com5-before.bin" "$E2E_WORK/com5.bin" 2>&1 | head -c 300)"
figures_after=$(status "${figures[@]}")
[ "$figures_after" = "$figures_before" ] ||
  fail "the figures changed by reading them: [$figures_before] then [$figures_after]"

# 3a. The metrics, read by the Prometheus client's parser (Debian's python3-prometheus-client).
metrics="$E2E_WORK/metrics.prom"
e2e_checks=$((e2e_checks + 1))
got=$(curl -s -o "$metrics" -w '%{http_code} %{content_type}' --max-time 5 "$url/metrics" || true)
[ "$got" = "200 text/plain; version=0.0.4; charset=utf-8" ] || fail "/metrics' status and type: $got"
mkdir -p "$E2E_ARTIFACTS" && cp "$metrics" "$E2E_ARTIFACTS/metrics.prom"
if samples=$(/usr/bin/python3 "$E2E_SRC/tests/support/prometheus_text.py" "$metrics" 2>&1); then
  # sample LINE: the parser read exactly this sample.
  sample() { grep -cxF "$1" <<<"$samples" || true; }
  for line in "kelvo_build_info{version=\"$version\"} 1" \
    'kelvo_display_state{state="connected"} 1' 'kelvo_display_state{state="lost"} 0' \
    'kelvo_display_lost_total 0' 'kelvo_drawer_openings_total{result="failed"} 1' \
    'kelvo_drawer_openings_total{result="opened"} 0' 'kelvo_requests_total{source="register"} 3' \
    'kelvo_requests_total{source="api"} 0' 'kelvo_web_page_clients 0'; do
    expect "/metrics: $line" 1 sample "$line"
  done
  expect "/metrics: no drawer_open while its state is unknown" 0 \
    grep -c '^kelvo_drawer_open' <<<"$samples"
  read -r started_s < <(sed -n 's/^kelvo_start_time_seconds //p' <<<"$samples")
  e2e_checks=$((e2e_checks + 1))
  [ "${started_s:-x}" = "$(seconds_of "$started")" ] ||
    fail "/metrics' start $started_s, /status' $started"
else
  e2e_checks=$((e2e_checks + 1))
  fail "/metrics not read by the Prometheus parser: $samples"
fi

# 3b. The status file: the same figures (but the web page's clients), parsed, replaced whole.
file_samples() { /usr/bin/python3 "$E2E_SRC/tests/support/prometheus_text.py" "$status_file"; }
file_has() { file_samples 2>&1 | grep -cxF "$1" || true; }
expect "the status file: the register's requests" 1 \
  file_has 'kelvo_requests_total{source="register"} 3'
expect "the status file: the drawer's failure" 1 \
  file_has 'kelvo_drawer_openings_total{result="failed"} 1'
e2e_checks=$((e2e_checks + 3))
if file_text=$(file_samples 2>&1); then
  [ "$(grep -v '^kelvo_web_page_clients\|^# TYPE kelvo_web_page_clients' <<<"$samples")" = "$file_text" ] ||
    fail "the status file is not /metrics' text: $(diff <(echo "$samples") <(echo "$file_text") | head -c 400)"
else
  fail "the status file not read by the Prometheus parser: $file_text"
fi
[ "$(stat -c %i "$status_file")" != "$first_inode" ] ||
  fail "the status file written in place, not replaced whole"
[ ! -e "$status_file.new" ] || fail "the status file's .new left beside it"
cp "$status_file" "$E2E_ARTIFACTS/status.prom"

# 4. Only for the till's own name and site.
refusals=(
  "403|Origin: http://elsewhere.example"
  "403|Sec-Fetch-Site: cross-site"
  "421|Host: elsewhere.example:$port"
  "421|Host: 127.0.0.1"
)
for refusal in "${refusals[@]}"; do
  e2e_checks=$((e2e_checks + 1))
  got=$(read_status -H "${refusal#*|}")
  [ "${got%% *}" = "${refusal%%|*}" ] || fail "/status with ${refusal#*|}: $got, expected ${refusal%%|*}"
  [ ! -s "$answer" ] || ! grep -q '"display"' "$answer" || fail "the status given with ${refusal#*|}"
  e2e_checks=$((e2e_checks + 1))
  got=$(curl -s -o "$metrics" -w '%{http_code}' --max-time 5 -H "${refusal#*|}" "$url/metrics" || true)
  [ "$got" = "${refusal%%|*}" ] || fail "/metrics with ${refusal#*|}: $got, expected ${refusal%%|*}"
  ! grep -q '^kelvo_' "$metrics" || fail "the metrics given with ${refusal#*|}"
done

# 5. The line lost while idle, and back.
before=$(now)
pty_line_stop "$line_pid" "$line_fd"
if took=$(poll_status '"lost"' 3000 display.state); then
  echo "the status said \"lost\" $took ms after the line went, with no request"
else
  fail "not lost within 3 s of the line going, with no request: [$(status display.state display.why)]"
fi
mkdir -p "$E2E_ARTIFACTS" && cp "$answer" "$E2E_ARTIFACTS/status-lost.json"
IFS=$'\t' read -r why lost_since < <(status display.why display.since | tr '|' '\t')
echo "why: $why"
e2e_checks=$((e2e_checks + 1))
[[ "$why" =~ ^\"Checking\ COM5:\ .+\"$ ]] || fail "why the line is lost: $why"
check_time "lost since" "$lost_since" "$before" "$(now)"
lost_line="Serial display on COM5: line lost (${why:1:-1}), opening it again"
lost_lines() { log_events | grep -cxF "$lost_line" || true; }
expect "the log's words for it" 1 lost_lines
check "a request while the line is gone" 0 send 1 "Under" "avbrottet"

: >"$E2E_WORK/com5-back.bin"
pty_line_start "$E2E_WORK/com5.line" "$E2E_WORK/com5-back.bin" "$E2E_WORK/socat.log" ||
  fail "no second line"
e2e_lines+=("$PTY_LINE_PID $PTY_LINE_FD")
if took=$(poll_status '"connected"|""' 6000 display.state display.why); then
  echo "the status said \"connected\" $took ms after the line came back"
else
  fail "not connected again: [$(status display.state display.why)]"
fi
check_time "connected again since" "$(status display.since)" "$(seconds_of "$lost_since")" "$(now)"
expect_fields "the requests, counted through it all" 4 requests.count
cp "$answer" "$E2E_ARTIFACTS/status-back.json"

stop_server
finish
