#!/usr/bin/env bash
# Unplugging and replugging a display named by its USB device, under Wine (not run by the test
# suites): kelvovfd.exe with "CD5220 kompatibel USB VID_0416&PID_F012", the device made in the
# prefix as a driver enters one (winprobe usb-add) with a pseudo-terminal as its port. Each cycle
# pulls it out (the line's pseudo-terminal ended, its dosdevices link and the device's entry
# removed), sends a request while it is out, then puts it back: a new pseudo-terminal linked as
# the port, then the device's entry naming it; every other cycle the port has another number
# (COM3, COM7 in turn), the others keep it. Measured per cycle: the time from the port's arrival
# (the moment winprobe usb-add is started, the line already there) to the first byte on the new
# line, and whether the display then shows the request's rows (recovered; 6 s at most). Reported:
# the median and 95th percentile of the times, the largest, how many cycles recovered, and the
# median time winprobe usb-add itself takes (part of every figure). Goal: every cycle recovers,
# median at most 300 ms, 95th percentile at most 2 s.
#   bench/wine/usb_replug_bench.sh [BUILD_DIR] [CYCLES] [notice]
# Wine sends no WM_DEVICECHANGE when a device is made with SetupAPI, so the server finds the port
# at its attempts every 2 s. With "notice", each cycle also sends the server's port-arrival
# window the arrival as Windows words it (winprobe port-notice arrival) once the device is made:
# the time the server takes when the system tells it.
. "$(dirname "$0")/../../tests/e2e/lib.sh" "${1:-$(dirname "$0")/../../build/windows}"
. "$E2E_SRC/bench/wine/awk_stats.sh"
cycles=${2:-100}
notice=${3:-}

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }
echo "usb_replug_bench: $E2E_BIN, $cycles cycles${notice:+, with the arrival notice}, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"

prepare_app
write_ini "[LCD]" "ID=CD5220 kompatibel USB VID_0416&PID_F012" "Div_FastC1=N" "Div_FastC2=N"
ms() { date +%s%3N; }
shown() { "$VFD_SIM" --set cd5220 --decode "$1" | paste -sd '|'; }

# The line of port N: its socat and terminal side, its output file.
port=3
line="$E2E_WORK/line"
out="$E2E_WORK/out-0.bin"
: >"$out"
pty_line_start "$line" "$out" "$E2E_WORK/socat.log" || { fail "no pseudo-terminal"; exit 1; }
line_pid=$PTY_LINE_PID line_fd=$PTY_LINE_FD
ln -sfn "$line" "$WINEPREFIX/dosdevices/com$port"
device=$(probe usb-add COM$port) || { fail "no device: $device"; exit 1; }
start_server "$app"
expect "the greeting" "Kelvo               |Vovovozudar         " shown "$out"

times="$E2E_WORK/times" adds="$E2E_WORK/adds"
: >"$times"
: >"$adds"
recovered=0
for cycle in $(seq 1 "$cycles"); do
  # Out: the line, its link and the device's entry go; a request while out.
  pty_line_stop "$line_pid" "$line_fd"
  rm -f "$WINEPREFIX/dosdevices/com$port"
  probe usb-remove "$device" >/dev/null || fail "cycle $cycle: the device could not be removed"
  rows="Cykel $cycle"
  send 1 "$rows" "ute" >/dev/null || fail "cycle $cycle: the request while out"
  # Back: every other cycle under another number.
  [ $((cycle % 2)) = 0 ] && port=$((port == 3 ? 7 : 3))
  out="$E2E_WORK/out-$cycle.bin"
  : >"$out"
  pty_line_start "$line" "$out" "$E2E_WORK/socat.log" || { fail "cycle $cycle: no pseudo-terminal"; break; }
  line_pid=$PTY_LINE_PID line_fd=$PTY_LINE_FD
  ln -sfn "$line" "$WINEPREFIX/dosdevices/com$port"
  arrival=$(ms)
  device=$(probe usb-add COM$port) || { fail "cycle $cycle: no device: $device"; break; }
  echo $(($(ms) - arrival)) >>"$adds"
  if [ -n "$notice" ]; then
    [ "$(probe port-notice arrival)" = 1 ] || fail "cycle $cycle: the notice reached no window"
  fi
  first=""
  while [ $(($(ms) - arrival)) -lt 6000 ]; do
    [ -s "$out" ] && first=$(($(ms) - arrival)) && break
    sleep 0.01
  done
  [ -n "$first" ] && echo "$first" >>"$times"
  expected="$(pad20 "$rows")|$(pad20 ute)"
  if [ -n "$first" ] && wait_for_output "$expected" shown "$out"; then
    recovered=$((recovered + 1))
  else
    echo "cycle $cycle: not recovered on COM$port: [$(shown "$out")]" >&2
  fi
done

echo "recovered: $recovered of $cycles cycles"
awk "$awk_stats"'
  { a[++n] = $1 }
  END {
    if (n == 0) { print "no first byte in any cycle"; exit }
    for (i = 1; i <= n; i++) b[i] = a[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && b[j - 1] > b[j]; j--) { t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
    p95 = b[int(0.95 * n + 0.999)]
    printf "arrival to first byte (ms, %d cycles): median %d, p95 %d, lowest %d, highest %d\n", n, median(a, n), p95, lo(a, n), hi(a, n)
  }' "$times"
awk "$awk_stats"'{ a[++n] = $1 } END { if (n) printf "winprobe usb-add itself (ms): median %d\n", median(a, n) }' "$adds"
e2e_checks=$((e2e_checks + 1))
[ "$recovered" = "$cycles" ] || fail "$((cycles - recovered)) cycles did not recover"
stop_server
finish
