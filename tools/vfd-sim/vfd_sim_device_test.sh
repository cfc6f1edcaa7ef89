#!/usr/bin/env bash
# vfd-sim --device on one end of a socat pseudo-terminal pair: when the pair goes away and comes
# back (a writer that closes and reopens its port), the view opens the device again and goes on
# showing what arrives. Usage: vfd_sim_device_test.sh VFD_SIM
set -u
sim=$1
. "$(dirname "$0")/wait_for_line.sh"
command -v socat >/dev/null || { echo "FAIL: socat is needed for this test"; exit 1; }
dir=$(mktemp -d)
sim_pid=
socat_pid=
cleanup() {
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null && wait "$socat_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

start_pair() {
  socat "pty,raw,echo=0,link=$dir/writer" "pty,raw,echo=0,link=$dir/display" 2>/dev/null &
  socat_pid=$!
  for _ in $(seq 100); do
    [ -e "$dir/writer" ] && [ -e "$dir/display" ] && return 0
    sleep 0.05
  done
  echo "FAIL: socat made no pseudo-terminal pair"
  exit 1
}

stop_pair() {
  kill "$socat_pid"
  wait "$socat_pid" 2>/dev/null
  socat_pid=
}

# wait_for TEXT: until the view's output has a line that is exactly TEXT.
wait_for() { wait_for_line "$dir/out" "$1"; }

start_pair
"$sim" --device "$dir/display" >"$dir/out" 2>"$dir/err" </dev/null &
sim_pid=$!
wait_for "row 1 column 1, overwrite, 0 bytes, 0 unknown; reading $dir/display"
printf '\x1b@Kelvo' >"$dir/writer"
wait_for "│Kelvo               │"

stop_pair
wait_for "row 1 column 6, overwrite, 7 bytes, 0 unknown; waiting for $dir/display"
start_pair
wait_for "row 1 column 6, overwrite, 7 bytes, 0 unknown; reading $dir/display"
printf '\x1f\x24\x01\x02Again' >"$dir/writer"
wait_for "│Again               │"

kill -INT "$sim_pid"
wait "$sim_pid"
status=$?
sim_pid=
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after SIGINT"; cat "$dir/err"; exit 1; }
echo "vfd-sim --device: all checks passed"
