#!/usr/bin/env bash
# Builds the Windows program and runs it under Wine on a private X display, then plays the cash
# register: sends a few requests with kelvo-send and shows the answers. The server keeps running
# until Ctrl-C (or, without a terminal, stops after the demonstration).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh

server_pid=""
stop() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  wine_env_stop
}
trap stop EXIT
trap 'exit 130' INT TERM

cmake --preset windows >/dev/null
cmake --build --preset windows
bin=build/windows

echo "Starting a Wine environment (the first start of a prefix takes 10-20 s)..."
wine_env_start
(cd "$bin" && exec wine ./kelvovfd.exe) >/dev/null 2>&1 &
server_pid=$!
wine "$bin/winprobe.exe" wait-window TF_Veridazudavuravu 15000
echo "kelvovfd.exe is running (window class TF_Veridazudavuravu, hidden)."

demo() {
  echo "  kelvo-send $*"
  if wine "$bin/kelvo-send.exe" "$@" | tr -d '\r' | sed 's/^/    /'; then echo "    answered 0"; fi
}
export LANG=C.UTF-8 LC_ALL=C.UTF-8
demo 1 "Kelvo" "Vovovozudar"
demo 2 "Summa" "123,50" "Kontant" "200,00"
demo 1 "Hej" "Välkommen åter"
demo 3
demo --repeat 1000 2 "Summa" "123,50" "Kontant" "200,00"

if [ -t 0 ]; then
  echo "The server keeps running; send your own requests from another shell with"
  echo "  DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX wine $bin/kelvo-send.exe 1 'Row 1' 'Row 2'"
  echo "Press Ctrl-C to stop it."
  wait "$server_pid"
fi
