#!/usr/bin/env bash
# The serial display's line goes away mid-run (its pseudo-terminal ends, as when a USB adapter is
# pulled) and comes back at the same place: requests meanwhile are answered at once; once the
# line is back the display shows the latest rows within a few seconds, without a new request; the
# next request arrives byte-exact.
. "$(dirname "$0")/lib.sh" "$1"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

prepare_app
write_ini "[LCD]" "ID=Epson kompatibel comport 3"
start_com_port 3
line_pid=$PTY_LINE_PID line_fd=$PTY_LINE_FD
start_server "$app"
wait_for_bytes 3 10 || fail "no greeting on COM3"
ms() { date +%s%3N; }
rows_of() { "$VFD_SIM" --decode "$1" | paste -sd '|'; }

# The line goes away.
pty_line_stop "$line_pid" "$line_fd"
check "a request while the line is gone" 0 send 1 "Under" "avbrottet"
check "requests while the line is gone" 0 send --repeat 50 2 "Summa" "12,50" "Kontant" "20,00"
echo "while the line was gone: $(cat "$E2E_WORK/out")"

# The line comes back at the same place: the display shows the latest rows by itself.
back="$E2E_WORK/com3-back.bin"
: >"$back"
pty_line_start "$E2E_WORK/com3.line" "$back" "$E2E_WORK/socat.log" || fail "no second line"
e2e_lines+=("$PTY_LINE_PID $PTY_LINE_FD")
start=$(ms)
shown=""
for _ in $(seq 1 100); do
  [ "$(rows_of "$back")" = "Summa          12,50|Kontant        20,00" ] && shown=$(($(ms) - start)) && break
  sleep 0.05
done
e2e_checks=$((e2e_checks + 1))
if [ -n "$shown" ]; then
  echo "the line back to the latest rows shown: $shown ms"
else
  fail "the latest rows did not come back: [$(rows_of "$back")]"
fi
ESC_AT=1b40 FF=0c ROW1=1f240101 ROW2=1f240102
hex() { printf '%s' "$1" | xxd -p | tr -d '\n'; }
redraw="$ESC_AT$FF$ROW1$(hex 'Summa          12,50')$ROW2$(hex 'Kontant        20,00')"
e2e_checks=$((e2e_checks + 1))
[ "$(xxd -p "$back" | tr -d '\n')" = "$redraw" ] || fail "the redraw was $(xxd -p "$back" | tr -d '\n')"

# The next request, byte-exact.
check "a request after the line is back" 0 send 1 "Hej" "Du"
for _ in $(seq 1 50); do
  [ "$(xxd -p "$back" | tr -d '\n')" != "$redraw" ] && break
  sleep 0.05
done
e2e_checks=$((e2e_checks + 1))
expected="$redraw$FF$ESC_AT$FF$ROW1$(hex Hej)$ROW2$(hex Du)"
[ "$(xxd -p "$back" | tr -d '\n')" = "$expected" ] ||
  fail "after the request: $(xxd -p "$back" | tr -d '\n'), expected $expected"

finish
