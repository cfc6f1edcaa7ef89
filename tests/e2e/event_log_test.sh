#!/usr/bin/env bash
# Windows' Event Log, as Wine shows it: Wine keeps no events, but traces each ReportEventW call
# with its event ID, type and strings (tests/e2e/event_trace.pl reads the trace). A session with a
# serial display and a drawer that cannot open tells the Event Log its start, the configuration,
# the display connected, the line lost with why, the drawer's failure once while it keeps failing
# and the end; the line restored (the display's good news, told less than ten minutes after its
# connection) and the drawer's failures after the first, told as one with how many, are held back
# and told at the end. Each event's message, formatted from kelvovfd.exe's own message table with
# the strings Wine traced, is the diagnostic log's line for it; no sales text is in any event.
. "$(dirname "$0")/lib.sh" "$1"

trace="$E2E_WORK/server.log"  # start_server's standard output and error, read by traced_events
traced_sequence() { traced_ids | paste -sd '|'; }

# A program folder whose name, like the facts of the events that name it, is not plain ASCII,
# and a setting that is not either. No drawer library beside the program: the Sharp drawer cannot
# open.
app="$E2E_WORK/Kassa Växel"
prepare_app
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "Div_FastC1=J" "Div_FastC2=Nä" \
  "[CASHDRAWER]" "ID=SHARPUPV5500D2"
start_com_port 3
line_pid=$PTY_LINE_PID line_fd=$PTY_LINE_FD
WINEDEBUG=-all,fixme+advapi,+eventlog start_server "$app"
wait_for_bytes 3 10 || fail "no greeting on COM3"

# The sales, which no event may hold.
sales=("Kaffe latte" "Kanelbulle 32,50" "Summa" "61,50" "Kontant" "100,00" "Smörgås" "45,00")
check "rows" 0 send 1 "${sales[0]}" "${sales[1]}"
check "label and amount rows" 0 send 2 "${sales[2]}" "${sales[3]}" "${sales[4]}" "${sales[5]}"

# The line goes away and a request finds it gone; then it comes back at the same place.
pty_line_stop "$line_pid" "$line_fd"
check "a request while the line is gone" 0 send 1 "${sales[6]}" "${sales[7]}"
expect "the line lost, logged" 1 events_matching 'Serial display on COM3: line lost \(.+\), opening it again'
: >"$E2E_WORK/com3-back.bin"
pty_line_start "$E2E_WORK/com3.line" "$E2E_WORK/com3-back.bin" "$E2E_WORK/socat.log" ||
  fail "no second line"
e2e_lines+=("$PTY_LINE_PID $PTY_LINE_FD")
expect "the line restored, logged" 1 events_matching 'Serial display on COM3: line restored'
expect "the line restored, told to the Event Log at once" 1 traced_count 0x4000044f

# The drawer fails at the first request and at the twenty after it.
drawer_failed='Sharp drawer 2 not opened: the drawer library or its OpenDrawer is missing'
check "a drawer request" 0 send 3
expect "the drawer's failure told to the Event Log" 1 traced_count 0xc00004b1
check "twenty more drawer requests" 0 send --repeat 20 3
expect "each drawer request logged" 21 events_matching "$drawer_failed"
expect "the twenty failures after it held back" 1 traced_count 0xc00004b1

stop_server

# Everything in order: the drawer's failures held back are told at the end, before the end itself.
expect "the events told, in order" \
  "0x400003e8 information|0x400003e9 information|0x4000044c information|0x8000044e warning|0x4000044f information|0xc00004b1 error|0xc00004b1 error|0x400003ea information" \
  traced_sequence

# Each event's message, from the program's own message table with the traced strings, is the log's
# line for it, with the note of how many it stands for after it.
mapfile -d '' fields < <(traced_events)
messages="$E2E_WORK/messages.txt"
: >"$messages"
i=0
while [ "$i" -lt "${#fields[@]}" ]; do
  id=${fields[i]} type=${fields[i + 1]} count=${fields[i + 2]}
  strings=("${fields[@]:i+3:count}")
  i=$((i + 3 + count))
  e2e_checks=$((e2e_checks + 1))
  message=$(probe message 'Z:'"${app//\//\\}"'\kelvovfd.exe' "$id" "${strings[@]}") ||
    { fail "no message $id in kelvovfd.exe: $message"; continue; }
  echo "$id $type: $message" >>"$messages"
  note=""
  [ "$count" -gt 0 ] && note=${strings[count - 1]}
  if ! log_events | grep -Fxq -- "$message" &&
    ! { [ -n "$note" ] && [ "${message%"$note"}$note" = "$message" ] &&
      log_events | grep -Fxq -- "${message%"$note"}"; }; then
    fail "$id's message is no line of the log: [$message]"
  fi
  for sale in "${sales[@]}"; do
    for text in "$message" "${strings[@]}"; do
      [[ "$text" == *"$sale"* ]] && fail "$id holds the sales text \"$sale\": [$text]"
    done
  done
done
echo "What Wine traced of the calls:"
grep 'ReportEventW' "$trace"
echo "The Event Log's messages:"
cat "$messages"
expect "the line lost says why" 1 grep -cE '^0x8000044e warning: Serial display on COM3: line lost \(.+\), opening it again$' "$messages"
expect "the drawer's failures after the first, told as one" 1 \
  grep -cFx "0xc00004b1 error: $drawer_failed (20 times in 1 minute)" "$messages"

finish
