#!/usr/bin/env bash
# A real Prometheus (Debian's) scrapes the till's /metrics: the server under Wine with its web
# page on 127.0.0.1 and a drawer on a network printer stand-in (printer_standin.pl) on 127.0.0.1,
# Prometheus started here on 127.0.0.1 with a one-second scrape interval, its own data folder in
# the test's folder and the till as its only target (it does not scrape itself).
#   1. Its target is up, scraped without error, and its query API has the till's figures: the
#      display's state and the requests, which follow requests sent meanwhile.
#   2. The drawer: no kelvo_drawer_open series before the first opening (the state unknown); the
#      drawer kicked and opened by hand at the stand-in: 1, with the time it is open since; closed
#      at the stand-in: 0, and the open-since series gone.
. "$(dirname "$0")/lib.sh" "$1"

prepare_app
port=$(free_port) || fail "no free port"
printer_port=$(free_port) || fail "no free port for the printer"
trap 'stop_printers; e2e_cleanup' EXIT
start_drawer_printer "$printer_port"
write_ini "[LCD]" "ID=Epson kompatibel comport 5" "[CASHDRAWER]" \
  "ID=NÄTSKRIVARE:127.0.0.1:$printer_port" "[WEBB]" "Port=$port" "Adress=127.0.0.1"
start_com_port 5
start_server "$app"
expect "the log's start of the web page" 1 events_matching "Web page served on 127\.0\.0\.1:$port"

prometheus_port=$(free_port) || fail "no free port for Prometheus"
api="http://127.0.0.1:$prometheus_port/api/v1"
cat >"$E2E_WORK/prometheus.yml" <<YAML
global:
  scrape_interval: 1s
  scrape_timeout: 1s
  evaluation_interval: 1s
scrape_configs:
  - job_name: kelvo
    metrics_path: /metrics
    static_configs:
      - targets: ["127.0.0.1:$port"]
YAML
prometheus_pids=()
trap 'stop_background prometheus_pids; stop_printers; e2e_cleanup' EXIT
prometheus --config.file="$E2E_WORK/prometheus.yml" \
  --storage.tsdb.path="$E2E_WORK/prometheus-data" \
  --web.listen-address="127.0.0.1:$prometheus_port" \
  >"$E2E_WORK/prometheus.log" 2>&1 &
prometheus_pids+=($!)

# query PROMQL: the value of each series of the instant query, "labels value" a line, sorted;
# the labels are those that tell series apart (job and instance left out).
query() {
  curl -s --max-time 5 -G "$api/query" --data-urlencode "query=$1" | /usr/bin/python3 -c '
import json, sys
answer = json.load(sys.stdin)
if answer.get("status") != "success":
    sys.exit("query failed: %s" % answer)
lines = []
for series in answer["data"]["result"]:
    labels = {k: v for k, v in series["metric"].items() if k not in ("job", "instance", "__name__")}
    lines.append(",".join("%s=%s" % kv for kv in sorted(labels.items())) + " " + series["value"][1])
print("\n".join(sorted(lines)))'
}
# expect_query WHAT EXPECTED PROMQL: the query answers EXPECTED within 15 s (a few scrapes).
expect_query() {
  local what=$1 expected=$2 promql=$3 got
  e2e_checks=$((e2e_checks + 1))
  for _ in $(seq 1 150); do
    got=$(query "$promql" 2>&1) || true
    [ "$got" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "$what: [$got], expected [$expected]"
}

# 1. The target up, and the figures.
expect_query "the till's target is up" " 1" 'up{job="kelvo"}'
e2e_checks=$((e2e_checks + 1))
targets=$(curl -s --max-time 5 "$api/targets" | /usr/bin/python3 -c '
import json, sys
for t in json.load(sys.stdin)["data"]["activeTargets"]:
    print(t["scrapePool"], t["scrapeUrl"], t["health"], repr(t["lastError"]))')
[ "$targets" = "kelvo http://127.0.0.1:$port/metrics up ''" ] ||
  fail "Prometheus' targets: [$targets], expected the till's alone, up, without error"
expect_query "the display's state" $'state=connected 1\nstate=lost 0\nstate=none 0' \
  'kelvo_display_state'
check "a request" 0 send 1 "Välkommen" "Kassa 3"
check "a second request" 0 send 2 "Summa" "12,50" "Kontant" "20,00"
expect_query "the requests by source" $'source=api 0\nsource=register 2' 'kelvo_requests_total'
expect_query "the version" "version=$(log_events | sed -n -E 's/^Started kelvovfd ([^:]+): .*/\1/p') 1" \
  'kelvo_build_info'

# 2. The drawer: unknown before the first opening, then open and closed as the stand-in says.
expect_query "no drawer_open before the first opening" "" 'kelvo_drawer_open'
# The stand-in's drawer springs open at the kick: the first status request comes a second later,
# and a drawer still closed then would end the watch.
set_drawer open
kicked=$(date +%s)
check "a drawer request" 0 send 3
expect_query "the drawer open" " 1" 'kelvo_drawer_open'
mkdir -p "$E2E_ARTIFACTS"
curl -s --max-time 5 "http://127.0.0.1:$port/metrics" >"$E2E_ARTIFACTS/metrics-drawer-open.prom"
e2e_checks=$((e2e_checks + 1))
since=$(query 'kelvo_drawer_open_since_timestamp_seconds' | tr -d ' ')
[ -n "$since" ] && [ "$since" -ge "$kicked" ] && [ "$since" -le "$(date +%s)" ] ||
  fail "the drawer open since [$since], not a moment since the kick at $kicked"
expect_query "the drawer's openings" $'result=failed 0\nresult=opened 1' \
  'kelvo_drawer_openings_total'
set_drawer closed
expect_query "the drawer closed" " 0" 'kelvo_drawer_open'
expect_query "no open-since once closed" "" 'kelvo_drawer_open_since_timestamp_seconds'

stop_background prometheus_pids
stop_server
stop_printers
finish
