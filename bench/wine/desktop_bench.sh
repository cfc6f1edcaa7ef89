#!/usr/bin/env bash
# Measures the program on the desktop under Wine (not run by the test suites):
#   1. wake-ups per second of the idle server, counted as the context switches of all its threads
#      over 10 s (under Wine each timer message costs several, one per Wine server call): with no
#      display connected and the pointer away from the icon; with the pointer resting on the icon
#      (the 20 ms pointer poll runs then) and away again; with the serial display on a
#      pseudo-terminal; and, for comparison, a bare window program (a hidden window and its
#      message loop, nothing else);
#   2. the time from choosing "Öppna" in the icon menu to the window being visible, 10 times.
# Usage: bench/wine/desktop_bench.sh [WINDOWS_BUILD_DIR]   (default build/windows)
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"

prepare_app
seconds=10

# Context switches of every thread of a process so far.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {sum += $2} END {print sum}'
}
wakeups() {
  local before after
  before=$(switches "$1")
  sleep "$seconds"
  after=$(switches "$1")
  awk -v n=$((after - before)) -v s="$seconds" 'BEGIN {printf "%.1f", n / s}'
}
icon_centre() {
  local x y w
  read -r x y w _ <<<"$(probe rect Shell_TrayWnd)"
  echo "$((x + w - 10)) $((y + 10))"
}

# 1. No display: the port does not exist; the failure box is answered first.
write_ini "[LCD]" "ID=Epson kompatibel comport 9"
start_server "$app"
for _ in $(seq 1 100); do probe press-box Fel && break; sleep 0.1; done
wait_for_output 1 probe tray-icons KelvoTrayIconHandler
program=$(pgrep -f 'kelvovfd.exe' | tail -1)
xdotool mousemove 200 200
sleep 1
echo "idle, no display, pointer away: $(wakeups "$program") wake-ups/s"
read -r ix iy <<<"$(icon_centre)"
xdotool mousemove "$ix" "$iy"
sleep 1
echo "idle, no display, pointer resting on the icon: $(wakeups "$program") wake-ups/s"
xdotool mousemove 200 200
sleep 1
echo "idle, no display, pointer away again: $(wakeups "$program") wake-ups/s"

# 2. "Öppna" to the window shown, then back with "Förminska".
times=()
for _ in $(seq 1 10); do
  probe tray-click 0 right  # the menu is left below, timed
  times+=("$(probe timed-menu TF_Veridazudavuravu down return)")
  wait_for_output visible probe visible TF_Veridazudavuravu
  window_menu down down return
  wait_for_output hidden probe visible TF_Veridazudavuravu
  wait_for_output 1 probe tray-icons KelvoTrayIconHandler
done
printf '%s\n' "${times[@]}" | sort -n |
  awk '{t[NR] = $1} END {printf "Öppna to the window shown: median %s ms, min %s ms, max %s ms\n", t[int((NR + 1) / 2)], t[1], t[NR]}'
stop_server

# 3. The serial display on a pseudo-terminal.
write_ini "[LCD]" "ID=Epson kompatibel comport 4"
start_com_port 4
start_server "$app"
wait_for_output 1 probe tray-icons KelvoTrayIconHandler
program=$(pgrep -f 'kelvovfd.exe' | tail -1)
sleep 1
echo "idle, serial display, pointer away: $(wakeups "$program") wake-ups/s"
stop_server

# 4. The floor: a window program that does nothing.
wine "$E2E_BIN/winprobe.exe" bare-window &
bare_wine=$!
probe wait-window KelvoBareWindow 15000 || true
sleep 2
bare=$(pgrep -f 'winprobe.exe bare-window' | tail -1)
echo "bare window program: $(wakeups "$bare") wake-ups/s"
kill "$bare" "$bare_wine" 2>/dev/null || true
wait "$bare_wine" 2>/dev/null || true
