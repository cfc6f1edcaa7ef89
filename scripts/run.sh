#!/usr/bin/env bash
# The server's main job against the virtual display: builds the Windows program and the Linux
# virtual display vfd-sim, writes a demo KELVOVFD.INI beside the program naming a serial display
# on COM1, points Wine's COM1 at vfd-sim's pseudo-terminal, starts kelvovfd.exe under Wine on a
# private X display and plays the cash register with kelvo-send. The greeting and the rows appear
# on the virtual display. From a terminal it keeps running until Ctrl-C; without one it stops
# after the demonstration. Installs the packages it needs first when some are missing.
#
# Usage: scripts/run.sh [--set epson|cd5220|lc|aedex] [--table 437|850|858|865]
# shows the display of that command set (Epson by default) holding that character table, named in
# the identifier's /TECKEN=: 858 by default, the table with the euro sign that the demonstration's
# prices carry (on 437, 850 and 865 a display shows the euro sign as a blank).
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=epson
table=858
while [ $# -gt 0 ]; do
  case "$1" in
    --set) set_name=${2:-}; shift 2 || { echo "run.sh: --set needs a value" >&2; exit 2; } ;;
    --table) table=${2:-}; shift 2 || { echo "run.sh: --table needs a value" >&2; exit 2; } ;;
    *) echo "usage: scripts/run.sh [--set epson|cd5220|lc|aedex] [--table 437|850|858|865]" >&2; exit 2 ;;
  esac
done
case "$set_name" in
  epson) identifier="Epson kompatibel comport 1" ;;
  cd5220) identifier="CD5220 kompatibel comport 1" ;;
  lc) identifier="Logic Controls kompatibel comport 1" ;;
  aedex) identifier="AEDEX kompatibel comport 1" ;;
  *) echo "run.sh: --set needs epson, cd5220, lc or aedex" >&2; exit 2 ;;
esac
case "$table" in
  437 | 850 | 858 | 865) identifier="$identifier /TECKEN=$table" ;;
  *) echo "run.sh: --table needs 437, 850, 858 or 865" >&2; exit 2 ;;
esac

scripts/setup.sh
. scripts/wine-env.sh

server_pid=""
sim_pid=""
stop() {
  [ -n "$server_pid" ] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  [ -n "$sim_pid" ] && { kill -INT "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
  wine_env_stop
}
trap stop EXIT
trap 'exit 130' INT TERM

cmake --preset linux >/dev/null
cmake --build --preset linux --target vfd-sim >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target kelvovfd kelvo-send winprobe >/dev/null
bin=build/windows
demo="$bin/demo"
mkdir -p "$demo"
cp "$bin/kelvovfd.exe" "$demo/"
printf '%s\r\n' "[LCD]" "ID=$identifier" "Div_FastC1=J" "Div_FastC2=J" \
  "[CASHDRAWER]" "ID=Används ej" | iconv -f UTF-8 -t CP1252 >"$demo/KELVOVFD.INI"

echo "Starting a Wine environment (a new prefix takes 10-20 s)..."
wine_env_start
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Wine's console programs stay off the terminal, where the virtual display draws itself.
send() { wine "$bin/kelvo-send.exe" "$@" </dev/null 2>&1 | tr -d '\r'; }

interactive=0
[ -t 0 ] && [ -t 1 ] && interactive=1
if [ "$interactive" = 1 ]; then
  echo "kelvovfd.exe runs with $demo/KELVOVFD.INI (ID=$identifier); the virtual display follows."
  echo "Send your own requests from another shell with"
  echo "  DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX wine $bin/kelvo-send.exe 1 'Row 1' 'Row 2'"
  echo "Ctrl-C stops everything."
fi

# From a terminal the virtual display draws itself in place; otherwise its frames go to a log, and
# the script prints the display after each request.
sim_log=/dev/stdout
[ "$interactive" = 1 ] || sim_log="$WINE_ENV_DIR/vfd-sim.log"
build/linux/vfd-sim --set "$set_name" --table "$table" --link "$WINEPREFIX/dosdevices/com1" \
  >"$sim_log" &
sim_pid=$!
show_display() { [ "$interactive" = 1 ] || tail -n 5 "$sim_log" | head -n 4; }
for _ in $(seq 1 100); do [ -L "$WINEPREFIX/dosdevices/com1" ] && break; sleep 0.05; done

(cd "$demo" && exec wine ./kelvovfd.exe) </dev/null >/dev/null 2>&1 &
server_pid=$!
wine "$bin/winprobe.exe" wait-window TF_Veridazudavuravu 15000 </dev/null >/dev/null 2>&1

# The cash register: a pause between requests so that each can be seen.
pause=$([ "$interactive" = 1 ] && echo 2 || echo 0.5)
sleep "$pause"
[ "$interactive" = 1 ] || echo "The greeting:"
show_display
for request in "1|Hej|Välkommen åter" "2|Kaffe|25,00|Bulle|18,50" "2|Café crème|25,00 €|Summa|43,50" \
  "1|Tack för besöket|Välkommen åter!"; do
  IFS='|' read -r -a fields <<<"$request"
  if [ "$interactive" = 1 ]; then
    send "${fields[@]}" >/dev/null
  else
    printf 'kelvo-send %s -> ' "${fields[*]}"
    send "${fields[@]}" && echo "answered 0"
  fi
  sleep "$pause"
  show_display
done
if [ "$interactive" = 1 ]; then wait "$server_pid"; fi
