#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each fuzz target on its seed corpus for a fixed number of runs with a fixed seed. Any finding (a
# crash, a sanitizer report, a broken invariant, a run over 10 s) fails the script; the input is
# kept in build/fuzz/findings/. New inputs go to a scratch directory: the seeds stay as they are.
# Usage: scripts/fuzz-smoke.sh [RUNS]   (default 20000 per target)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}

cmake --preset fuzz
cmake --build --preset fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/findings
# Every target has its seeds in tests/fuzz/corpus/<target>/.
for target in $(ls tests/fuzz/corpus); do
  mkdir "$scratch/$target"
  start=$SECONDS
  if ! "build/fuzz/fuzz_$target" "$scratch/$target" "tests/fuzz/corpus/$target" -runs="$runs" \
    -seed=1 -timeout=10 -artifact_prefix="build/fuzz/findings/$target-" \
    >"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    echo "fuzz_$target: FINDING, input kept in build/fuzz/findings/" >&2
    exit 1
  fi
  echo "fuzz_$target: $runs runs in $((SECONDS - start)) s, no finding"
done
