#!/usr/bin/env bash
# Long runs of the fuzz targets (not run by the test suites). Builds the fuzz preset, copies each
# target's seeds into a fresh scratch corpus (build/fuzz/long/<target>/) and fuzzes it for a number
# of executions or seconds, then prints the executions per second and the total per target.
# Findings are kept in build/fuzz/findings/ and make the script fail.
#
# Usage: bench/fuzz/run_long.sh [-j JOBS] [--runs N | --seconds S] TARGET... [--runs N | ...]...
#   --runs and --seconds apply to the targets named after them (default: --seconds 600);
#   -j runs that many targets at once (default 1). Without targets: every target.
# Example: bench/fuzz/run_long.sh -j 2 --runs 10000000 request --runs 1000000 virtual_display text \
#            ini led_label
set -euo pipefail
cd "$(dirname "$0")/../.."

# Every target has its seeds in tests/fuzz/corpus/<target>/.
mapfile -t all < <(ls tests/fuzz/corpus)
jobs=1
limit=-max_total_time=600
targets=() limits=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    --runs) limit=-runs=$2; shift 2 ;;
    --seconds) limit=-max_total_time=$2; shift 2 ;;
    *)
      [[ " ${all[*]} " == *" $1 "* ]] || { echo "unknown target: $1 (${all[*]})" >&2; exit 2; }
      targets+=("$1") limits+=("$limit"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${all[@]}")
  for _ in "${all[@]}"; do limits+=("$limit"); done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/findings build/fuzz/long
rm -f build/fuzz/long/failed
run() {
  local target=$1 option=$2 dir=build/fuzz/long/$1
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  cp "tests/fuzz/corpus/$target"/* "$dir/corpus/"
  local start=$SECONDS status=0
  "build/fuzz/fuzz_$target" "$dir/corpus" "$option" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$target-" >"$dir/log" 2>&1 || status=$?
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
  if [ "$status" -ne 0 ]; then
    echo "$target: FINDING after ${runs:-?} executions, see $dir/log and build/fuzz/findings/"
    return 1
  fi
  echo "$target: $runs executions in $((SECONDS - start)) s, $rate exec/s," \
    "corpus $(find "$dir/corpus" -type f | wc -l) inputs"
}

for i in "${!targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  { run "${targets[i]}" "${limits[i]}" || touch build/fuzz/long/failed; } &
done
wait
if [ -e build/fuzz/long/failed ]; then exit 1; fi
