#!/usr/bin/env bash
# The program on the desktop, driven as an operator would: it starts hidden with only its icon in
# the notification area; "Öppna" and "Förminska" move it between the icon and the window; closing
# asks "Bekräfta" ("&Nej" keeps it serving in the notification area, "&Ja" ends it); "Avsluta"
# ends it without a question; a log-off answered "&Nej" is refused; a restarted notification area
# gets the icon back only while the window is hidden.
. "$(dirname "$0")/lib.sh" "$1"

WINDOW=TF_Veridazudavuravu
ICONS=KelvoTrayIconHandler
APP=KelvoApplication

prepare_app
write_ini "[LCD]" "ID=Epson kompatibel comport 3"
start_com_port 3

hidden_with_icon() {
  expect "$1: window" hidden probe visible $WINDOW
  expect "$1: icons" 1 probe tray-icons $ICONS
  expect "$1: taskbar" "" probe taskbar
}
shown_without_icon() {
  expect "$1: window" visible probe visible $WINDOW
  expect "$1: icons" 0 probe tray-icons $ICONS
  expect "$1: taskbar" $APP probe taskbar
}
# Entries of the menus, chosen with the keyboard.
OPEN=(down return) MINIMISE=(down down return) QUIT_ICON=(down down return)
QUIT_WINDOW=(down down down return)
answer() {
  for _ in $(seq 1 50); do probe press-box Bekräfta "$1" && return 0; sleep 0.1; done
  fail "no question to answer with $1: [$(probe boxes)]"
}
server_ended() {
  for _ in $(seq 1 50); do kill -0 "$e2e_server_pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
# expect_ended WHAT: the server ends within 5 s (it has nothing left for stop_server to close).
expect_ended() {
  e2e_checks=$((e2e_checks + 1))
  server_ended || fail "$1: [$(probe boxes)]"
  e2e_server_pid=""
}

# 1. After start: no window, no taskbar entry, the icon with its hint.
start_server "$app"
hidden_with_icon "after start"
read -r tray_x tray_y tray_w _ <<<"$(probe rect Shell_TrayWnd)"
xdotool mousemove $((tray_x + tray_w - 10)) $((tray_y + 10))
expect "the icon's hint" "Kelvo vovovozudar server" probe tooltips
screenshot icon-and-hint "320x60+$((tray_x + tray_w - 320))+$((tray_y - 40))"
xdotool mousemove 200 200

# 2. "Öppna": the window at 630, 320 with its taskbar entry, the icon gone.
icon_menu "${OPEN[@]}"
shown_without_icon "after Öppna"
expect "the window's place and client area" "630 320 399 168" \
  bash -c "wine '$E2E_BIN/winprobe.exe' rect $WINDOW | tr -d '\r' | cut -d' ' -f1,2,5,6"
screenshot window $WINDOW

# 3. "Förminska" in the window menu, then "Öppna" again; minimising from the taskbar.
window_menu "${MINIMISE[@]}"
hidden_with_icon "after Förminska"
icon_menu "${OPEN[@]}"
shown_without_icon "after the second Öppna"
probe post $APP 0x112 0xF020 0  # WM_SYSCOMMAND SC_MINIMIZE
hidden_with_icon "after minimising"
icon_menu "${OPEN[@]}"
shown_without_icon "after Öppna from minimised"
expect "the place after minimising" "630 320" \
  bash -c "wine '$E2E_BIN/winprobe.exe' rect $WINDOW | tr -d '\r' | cut -d' ' -f1,2"

# 4. The close button asks; "&Nej" keeps the program serving from the notification area. A
# request is handled while the question is open.
probe post $WINDOW 0x112 0xF060 0  # WM_SYSCOMMAND SC_CLOSE, as the close button sends
expect "the question" \
  $'Bekräfta\tStatic:\tStatic:Vill du avsluta Kelvo Vovovozudar server?\tButton:&Ja\tButton:&Nej' \
  probe boxes
screenshot question "#32770"
check "a request while the question is open" 0 send 1 "Medan" "frågan"
expect "the mirror behind the question" "Medan|frågan" mirror
answer '&Nej'
hidden_with_icon "after &Nej"
check "a request after &Nej" 0 send 1 "Fortfarande" "här"
expect "the mirror after &Nej" "Fortfarande|här" mirror

# 5. A restarted notification area: the icon comes back while hidden, not while shown.
probe tray-forget $ICONS
probe broadcast TaskbarCreated
expect "icons after the restart, hidden" 1 probe tray-icons $ICONS
icon_menu "${OPEN[@]}"
shown_without_icon "before the restart, shown"
probe broadcast TaskbarCreated
sleep 0.5  # nothing is to happen: give it the time it would take
expect "icons after the restart, shown" 0 probe tray-icons $ICONS
window_menu "${MINIMISE[@]}"
hidden_with_icon "before the log-off"

# 6. A log-off answered "&Nej" is refused; the program stays hidden with its icon.
wineboot --end-session >"$E2E_WORK/wineboot.log" 2>&1 &
wineboot_pid=$!
answer '&Nej'
status=0
wait "$wineboot_pid" || status=$?
e2e_checks=$((e2e_checks + 1))
[ "$status" != 0 ] || fail "the log-off went ahead"
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server ended at the log-off"
hidden_with_icon "after the refused log-off"

# 7. The keys of the question: Escape answers "&Nej", Enter "&Ja", which ends the program and
# takes its icon with it.
question_keys() {
  probe close $WINDOW
  wait_for_output visible probe visible '#32770' || fail "no question"
  probe post '#32770' 0x100 "$1" 0  # WM_KEYDOWN
}
question_keys 0x1B  # Escape
hidden_with_icon "after Escape"
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server ended on Escape"
icons=$(probe handle $ICONS)
question_keys 0x0D  # Enter
expect_ended "the server did not end after Enter"
expect "icons after &Ja" 0 probe tray-icons "$icons"

# The question closed with its own close button ends the program, as "&Ja" does.
start_server "$app"
expect "icons before closing the question" 1 probe tray-icons $ICONS
probe close $WINDOW
wait_for_output visible probe visible '#32770' || fail "no question"
probe post '#32770' 0x112 0xF060 0  # WM_SYSCOMMAND SC_CLOSE, as its close button sends
expect_ended "the server did not end when its question was closed"

# 8. "Avsluta" in either menu ends the program without a question.
start_server "$app"
expect "icons after the restart" 1 probe tray-icons $ICONS
icons=$(probe handle $ICONS)
icon_menu "${QUIT_ICON[@]}"
expect_ended "Avsluta in the icon menu did not end the server"
expect "icons after Avsluta" 0 probe tray-icons "$icons"
start_server "$app"
expect "icons after the second restart" 1 probe tray-icons $ICONS
icon_menu "${OPEN[@]}"
window_menu "${QUIT_WINDOW[@]}"
expect_ended "Avsluta in the window menu did not end the server"
# Every thread ended in time at every end so far, and the end was logged last.
e2e_checks=$((e2e_checks + 1))
[ "$(events_matching '.*did not end.*')" = 0 ] ||
  fail "a normal end logged a thread that did not end: $(log_events | grep 'did not end' | head -n 3)"
[ "$(log_events | tail -n 1)" = Ended ] || fail "the log's last event: $(log_events | tail -n 1)"

# 9. Started minimised by the desktop: hidden all the same, and "Öppna" shows the window at its
# normal size.
(cd "$app" && wine start /min kelvovfd.exe) >/dev/null 2>&1
probe wait-window $WINDOW 15000 || fail "the window of the minimised start did not appear"
hidden_with_icon "after a minimised start"
icon_menu "${OPEN[@]}"
shown_without_icon "after Öppna from a minimised start"
expect "the window after a minimised start" "630 320 399 168" \
  bash -c "wine '$E2E_BIN/winprobe.exe' rect $WINDOW | tr -d '\r' | cut -d' ' -f1,2,5,6"
window_menu "${QUIT_WINDOW[@]}"
expect "the minimised start ended" 1 \
  bash -c "wine '$E2E_BIN/winprobe.exe' visible $WINDOW >/dev/null 2>&1; echo \$?"

finish
