# Sourced after lib.sh by the tests and benchmarks that look at the web page in a real browser:
# headless Chromium driven through chromedriver's WebDriver, both on 127.0.0.1 only, with a
# throwaway profile in the test's work folder.
#
#   browser_start            starts chromedriver on a free port and a browser session
#   browser_open URL W H     loads URL in the current window of W x H pixels
#   browser_eval SCRIPT      runs SCRIPT (a function body) in the page, prints what it returns
#   browser_rows             the page's two rows, "row 1|row 2", blanks kept
#   browser_status           the page's corner message (empty while it is connected)
#   browser_screenshot NAME  saves the window's picture as NAME.png among the test artifacts
#   browser_stop             ends the session and chromedriver (also on the test's exit)
browser_driver_pid=""
browser_session=""

webdriver() { perl "$E2E_SRC/tests/e2e/webdriver.pl" "$@"; }

browser_start() {
  local port
  port=$(free_port) || { fail "no free port for chromedriver"; return 1; }
  chromedriver --port="$port" --allowed-ips=127.0.0.1 --log-path="$E2E_WORK/chromedriver.log" \
    >/dev/null 2>&1 &
  browser_driver_pid=$!
  for _ in $(seq 1 100); do
    listening "$port" && break
    sleep 0.05
  done
  mkdir -p "$E2E_WORK/browser-profile"
  local session
  session=$(webdriver "$port" session "$E2E_WORK/browser-profile") ||
    { fail "no browser session"; return 1; }
  browser_session="$port/$session"
}

browser_stop() {
  if [ -n "$browser_session" ]; then
    webdriver "$browser_session" quit 2>/dev/null || true
    browser_session=""
  fi
  if [ -n "$browser_driver_pid" ]; then
    kill "$browser_driver_pid" 2>/dev/null || true
    wait "$browser_driver_pid" 2>/dev/null || true
    browser_driver_pid=""
  fi
}
trap 'browser_stop; e2e_cleanup' EXIT

browser_open() {
  webdriver "$browser_session" size "$2" "$3" && webdriver "$browser_session" open "$1"
}
browser_eval() { webdriver "$browser_session" eval "$1"; }
browser_rows() {
  browser_eval "const text = id => { const e = document.getElementById(id); return e ? e.textContent : '(none)'; };
    return text('row1') + '|' + text('row2');"
}
browser_status() {
  browser_eval "const e = document.getElementById('status'); return e ? e.textContent : '(none)';"
}
browser_screenshot() {
  mkdir -p "$E2E_ARTIFACTS"
  webdriver "$browser_session" screenshot "$E2E_ARTIFACTS/$1.png"
}
