#!/usr/bin/env bash
# vfd-sim without arguments: it makes a pseudo-terminal, shows what two writers in turn send to it
# (each opens and closes the port, as the Wine program does; the second through the --link made for
# it) and ends cleanly on Ctrl-C (SIGINT), removing the link.
# Usage: vfd_sim_live_test.sh VFD_SIM
set -u
sim=$1
. "$(dirname "$0")/wait_for_line.sh"
dir=$(mktemp -d)
"$sim" --link "$dir/com1" >"$dir/out" 2>"$dir/err" </dev/null &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

pts=
for _ in $(seq 100); do
  pts=$(sed -n 's/^vfd-sim: pseudo-terminal //p' "$dir/out")
  [ -n "$pts" ] && break
  sleep 0.05
done
[ -c "$pts" ] || { echo "FAIL: no pseudo-terminal announced"; cat "$dir/out" "$dir/err"; exit 1; }

# The view redraws after every read: the second writer comes once the first one's row is shown.
printf '\x1b@\x0c\x1f\x24\x01\x01Kelvo' >"$pts"
wait_for_line "$dir/out" '│Kelvo               │'
[ "$(readlink "$dir/com1")" = "$pts" ] || { echo "FAIL: no link to $pts"; exit 1; }
printf '\x1f\x24\x01\x02Vovovozudar' >"$dir/com1"
wait_for_line "$dir/out" '│Vovovozudar         │'
kill -INT "$pid"
wait "$pid"
status=$?
pid=

failures=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after SIGINT"; failures=1; }
[ -e "$dir/com1" ] || [ -L "$dir/com1" ] && { echo "FAIL: the link outlived the view"; failures=1; }
expected=$(printf '┌────────────────────┐\n│Kelvo               │\n│Vovovozudar         │\n└────────────────────┘')
last=$(tail -n 5 "$dir/out" | head -n 4)
if [ "$last" != "$expected" ]; then
  echo "FAIL: last frame differs"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$last"
  failures=1
fi
if grep -q $'\x1b' "$dir/out"; then
  echo "FAIL: terminal control sequences written to a file"
  failures=1
fi
[ "$failures" -eq 0 ] || { cat "$dir/err"; exit 1; }
echo "vfd-sim live view: all checks passed"
