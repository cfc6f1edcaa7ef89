#!/usr/bin/env bash
# Builds the presets and runs every suite: the native unit tests and a short run of the fuzz
# targets, then the Win32 tests and the end-to-end tests of the program under Wine on a private X
# display with a throwaway prefix. Installs the packages it needs first when some are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/wine-env.sh
trap wine_env_stop EXIT

cmake --preset linux
cmake --build --preset linux
ctest --preset linux
scripts/fuzz-smoke.sh

cmake --preset windows
cmake --build --preset windows

wine_env_start
ctest --preset windows
