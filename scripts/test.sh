#!/usr/bin/env bash
# Builds the presets and runs every suite: the native unit tests and a short run of the fuzz
# targets, the Win32 tests and the end-to-end tests of the program under Wine on private X
# displays with throwaway prefixes. Installs the packages it needs when some are missing: those
# of the builds first, those of the tests while the builds run.
#
# The Wine entries take the longest, and much of their time is spent waiting for windows, lines
# and timers, so they start as early as they can and the rest fills the time they leave:
#   1. the Wine environments of two lanes come up (scripts/wine-lanes.sh) while the Windows
#      programs and the native virtual display that the end-to-end tests read lines with build;
#   2. the Wine entries run in the two lanes, one entry per lane at a time; beside them, at a
#      lower priority, the rest of the native build (started as soon as the Windows build ends),
#      then the native tests and the fuzz smoke run.
# Each step's output is shown whole when the step ends; the end shows the time of each step. The
# command fails when any step fails, after all have ended.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
setup_time=$SECONDS
. scripts/wine-lanes.sh

logs=$(mktemp -d /tmp/kelvo-test.XXXXXX)
printf '%-34s %4d s\n' "packages for the builds" "$setup_time" >"$logs/times"
finish() {
  local pids
  pids=$(jobs -p)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  wait 2>/dev/null || true
  wine_lanes_stop
  rm -rf "$logs"
}
trap finish EXIT

# step NAME COMMAND...: runs COMMAND with its output kept aside, shows that output when it ends and
# notes how long it took.
step() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  local line
  line=$(printf '%-34s %4d s' "$name" $((SECONDS - start)))
  [ "$status" = 0 ] || line+="  FAILED (exit code $status)"
  {
    flock 9
    echo "=== $line"
    cat "$logs/$name.log"
    echo "$line" >>"$logs/times"
  } 9>>"$logs/lock"
  return "$status"
}

# Waits for the background steps with these process IDs; false if any failed.
all_succeed() {
  local pid status=0
  for pid in "$@"; do wait "$pid" || status=1; done
  return "$status"
}

# A step's end as a file in the logs folder, for a job that cannot wait for another's process:
# NAME.ok when it succeeded, NAME.failed when it did not. await NAME waits for one of them and
# succeeds when the step did.
mark() {
  local name=$1
  shift
  if "$@"; then touch "$logs/$name.ok"; else touch "$logs/$name.failed"; return 1; fi
}
await() {
  until [ -e "$logs/$1.ok" ]; do
    [ ! -e "$logs/$1.failed" ] || return 1
    sleep 0.2
  done
}

# The Windows programs and the native virtual display that the end-to-end tests read lines with;
# once they are built, the rest of the native build (giving way to the Wine entries), then the
# native tests (once the tests' packages are in: the metrics text is read back by the
# Prometheus client's parser) beside the fuzz preset's build and its smoke run: the tests spend
# most of their time starting processes and waiting, which the fuzz build fills. On a new machine
# the native build starts while the tests' packages still install.
builds_and_native_suites() {
  step "Windows build" cmake --build --preset windows &
  local windows=$!
  step "virtual display build" cmake --build --preset linux --target vfd-sim &
  mark "builds" all_succeed "$windows" $! || return 1
  step "native build" nice -n 10 cmake --build --preset linux || return 1
  await "test packages" || return 1
  step "native tests" ctest --preset linux &
  local tests=$!
  step "fuzz build and runs" nice -n 10 scripts/fuzz-smoke.sh &
  all_succeed "$tests" $!
}

# The packages only the tests need (Wine, X, printers, the browser) install while the builds run,
# where nothing can ask for a password meanwhile: as root, or through sudo without one. Otherwise
# they install first, as the builds' packages did.
if [ "$(id -u)" = 0 ] || sudo -n true 2>/dev/null; then
  mark "test packages" step "packages for the tests" scripts/setup.sh tests &
else
  mark "test packages" scripts/setup.sh tests
fi
status=0
step "configure" eval "cmake --preset linux && cmake --preset windows" || exit 1
builds_and_native_suites &
natives=$!
await "test packages" || exit 1
wine_lanes_start 2
if await "builds"; then
  step "Wine lanes up" wine_lanes_ready || exit 1
  step "Wine tests" wine_lanes_ctest &
  all_succeed $! "$natives" || status=1
else
  wait "$natives" || true
  status=1
fi

echo "=== where the time went (steps side by side overlap)"
cat "$logs/times"
printf '%-34s %4d s\n' "test.sh in all" "$SECONDS"
exit "$status"
