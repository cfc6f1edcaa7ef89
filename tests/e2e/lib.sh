# Shared by the end-to-end tests: sourced with the Windows build directory as $1.
# Uses the Wine environment of the test command, or makes one of its own when run alone.
set -euo pipefail  # pipefail: the exit code of a piped program still counts
E2E_BIN=$(cd "$1" && pwd)
E2E_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$E2E_SRC/scripts/wine-env.sh"
. "$E2E_SRC/scripts/pty-line.sh"
export LANG=C.UTF-8 LC_ALL=C.UTF-8  # so that wine hands UTF-16 arguments to the programs

E2E_WORK=$(mktemp -d /tmp/kelvo-e2e.XXXXXX)
e2e_server_pid=""
e2e_lines=()  # "socat-pid fd" of each COM port line
e2e_failures=0
e2e_checks=0

# Closes the server's window, answers its question with "&Ja" and waits for the program to end
# (killed after 5 s); stops the COM port lines.
stop_server() {
  if [ -n "$e2e_server_pid" ]; then
    wine "$E2E_BIN/winprobe.exe" close TF_Veridazudavuravu >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do
      kill -0 "$e2e_server_pid" 2>/dev/null || break
      wine "$E2E_BIN/winprobe.exe" press-box Bekräfta '&Ja' >/dev/null 2>&1 || true
      sleep 0.1
    done
    kill "$e2e_server_pid" 2>/dev/null || true
    wait "$e2e_server_pid" 2>/dev/null || true
    e2e_server_pid=""
  fi
  local line
  for line in "${e2e_lines[@]}"; do
    pty_line_stop $line  # "pid fd": two words
  done
  e2e_lines=()
}

e2e_cleanup() {
  stop_server
  wine_env_stop
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT
wine_env_start

# The program's folder: kelvovfd.exe and the files given (a vendor library, say), beside the
# configuration file that write_ini writes, one line per argument, CR LF, in code page 1252.
app="$E2E_WORK/app"
prepare_app() {
  mkdir -p "$app"
  cp "$E2E_BIN/kelvovfd.exe" "$@" "$app/"
}
write_ini() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1252 >"$app/KELVOVFD.INI"; }

# The events of the diagnostic log kelvovfd.log beside the configuration file in $app, one a line,
# without their times, in UTF-8.
log_events() {
  [ -e "$app/kelvovfd.log" ] || return 0
  iconv -f CP1252 -t UTF-8 "$app/kelvovfd.log" | tr -d '\r' | cut -d' ' -f4-
}
# How many events of the log match the extended regular expression (whole lines).
events_matching() { log_events | grep -cEx "$1" || true; }

# Wine's console ends lines with CR LF; the tests compare plain lines.
send() { wine "$E2E_BIN/kelvo-send.exe" "$@" | tr -d '\r'; }
probe() { wine "$E2E_BIN/winprobe.exe" "$@" | tr -d '\r'; }

# Starts kelvovfd.exe from the directory $1 (default: the build directory) and waits until its
# start-up is done: the greeting is on the mirror rows, or the connection failure box is open. (A
# request that comes while the window is still being created finds no configuration yet: the
# drawer kind is still "Används ej", and rows are refused until the display is active.)
start_server() {
  local dir=${1:-$E2E_BIN}
  (cd "$dir" && exec wine ./kelvovfd.exe "${@:2}") >"$E2E_WORK/server.log" 2>&1 &
  e2e_server_pid=$!
  probe wait-window TF_Veridazudavuravu 15000 || fail "the server window did not appear"
  for _ in $(seq 1 150); do
    [ "$(mirror)" = "Kelvo|Vovovozudar" ] && return 0
    probe boxes | grep -q '^Fel' && return 0
    sleep 0.1
  done
  fail "the server's start-up did not end"
}

fail() {
  echo "FAIL: $*" >&2
  e2e_failures=$((e2e_failures + 1))
}

# check DESCRIPTION EXPECTED-EXIT-CODE COMMAND...
check() {
  local what=$1 expected=$2 status=0
  shift 2
  e2e_checks=$((e2e_checks + 1))
  "$@" >"$E2E_WORK/out" 2>"$E2E_WORK/err" || status=$?
  if [ "$status" != "$expected" ]; then
    fail "$what: exit $status, expected $expected; $(head -c 300 "$E2E_WORK/err")"
  fi
}

finish() {
  echo "$((e2e_checks - e2e_failures)) passed, $e2e_failures failed"
  [ "$e2e_failures" = 0 ]
}

# A Wine COM port N on a pseudo-terminal whose output goes to $E2E_WORK/comN.bin.
start_com_port() {
  local n=$1 line="$E2E_WORK/com$1.line"
  : >"$E2E_WORK/com$n.bin"
  if ! pty_line_start "$line" "$E2E_WORK/com$n.bin" "$E2E_WORK/socat.log"; then
    e2e_lines+=("$PTY_LINE_PID")
    fail "socat made no pseudo-terminal"
    return 1
  fi
  e2e_lines+=("$PTY_LINE_PID $PTY_LINE_FD")
  ln -sfn "$line" "$WINEPREFIX/dosdevices/com$n"
}

# Waits until comN.bin holds at least the given number of bytes (5 s at most).
wait_for_bytes() {
  for _ in $(seq 1 100); do
    [ "$(stat -c %s "$E2E_WORK/com$1.bin")" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# The Linux build's virtual display, which the test command builds first.
VFD_SIM="$E2E_SRC/build/linux/vfd-sim"

# The captions of the two mirror rows, "row 1|row 2", as the main window tells them.
# text with blanks to 20 characters, as a display row.
pad20() {
  local text=$1
  while [ ${#text} -lt 20 ]; do text="$text "; done
  printf '%s' "$text"
}
mirror() { probe mirror TF_Veridazudavuravu; }

# Whether something takes connections on 127.0.0.1:PORT (or ADDRESS:PORT).
listening() { (exec 3<>"/dev/tcp/${2:-127.0.0.1}/$1") 2>/dev/null; }
# A port on 127.0.0.1 (or ADDRESS) where nothing listens, from the test's lane's range when it
# runs in a lane (KELVO_PORTS, scripts/wine-lanes.sh); the port after it is in that range too.
free_port() {
  local port range=${KELVO_PORTS:-20000-59999}
  for _ in $(seq 1 50); do
    port=$(shuf -i "${range%-*}-$((${range#*-} - 1))" -n 1)
    listening "$port" "${1:-127.0.0.1}" || { echo "$port"; return 0; }
  done
  return 1
}

# Waits until COMMAND... prints EXPECTED (5 s at most); false if it never does.
wait_for_output() {
  local expected=$1
  shift
  for _ in $(seq 1 50); do
    [ "$("$@" 2>/dev/null)" = "$expected" ] && return 0
    sleep 0.1
  done
  return 1
}

# expect WHAT EXPECTED COMMAND...: COMMAND prints EXPECTED within 5 s.
expect() {
  local what=$1 expected=$2
  shift 2
  e2e_checks=$((e2e_checks + 1))
  wait_for_output "$expected" "$@" || fail "$what: [$("$@" 2>&1)], expected [$expected]"
}

# The icon's menu (right button on the first icon) and the window's menu (right button in the
# window), each left with the keys given (down, up, return, escape).
icon_menu() { probe tray-click 0 right && probe menu "$@" || fail "no icon menu"; }
window_menu() {
  probe post TF_Veridazudavuravu 0x205 0 0x00640064 && probe menu "$@" || fail "no window menu"
}

# The control that has the keyboard focus in the server's window, as "Class:text".
focus() { probe focus TF_Veridazudavuravu; }
focused_class() { focus | cut -d: -f1; }
# Keys from the keyboard, to the window in the foreground (the pointer keeps the X focus on the
# desktop).
keys() {
  xdotool mousemove 200 200
  xdotool key --delay 50 "$@"
}
type_text() { xdotool type --delay 20 "$1"; }
# "Öppna" in the icon's menu, and "Inställningar" in the window's.
open_window() {
  wait_for_output 1 probe tray-icons KelvoTrayIconHandler || fail "no icon"
  icon_menu down return
}
open_settings() { window_menu down return; }
# The settings panel opened, the display identifier replaced by IDENTIFIER, and "&Spara" (Alt+S).
save_display() {
  open_settings
  wait_for_output Edit focused_class || fail "no focus in the display identifier"
  keys Home shift+End
  type_text "$1"
  keys alt+s
}

# Chooses entry N (from 0) of the drop-down list of the settings panel's combo box at TOP (its top
# in the panel: 27 the display identifier, 99 the drawer kind) with the pointer, as an operator
# does: a click on the box's arrow (drop_list), then on the entry (choose_dropped). (A list
# dropped with the keyboard does not take keys or clicks under Wine.) The list lies right below
# the box, 23 pixels from its top, and its entries are 15 pixels high in the panel's font.
choose_from_list() {
  drop_list "$1"
  choose_dropped "$1" "$2"
}
# The top of the combo box at TOP on the screen, and its left edge.
combo_origin() {
  local cx cy
  read -r _ _ _ _ _ _ cx cy <<<"$(probe rect TF_Veridazudavuravu)"
  echo "$cx $((cy + 1 + $1))"
}
drop_list() {
  local x y
  read -r x y <<<"$(combo_origin "$1")"
  xdotool mousemove $((x + 383)) $((y + 10)) click 1
  sleep 0.3
}
choose_dropped() {
  local x y
  read -r x y <<<"$(combo_origin "$1")"
  xdotool mousemove $((x + 40)) $((y + 23 + 1 + 15 * $2 + 7))
  sleep 0.2
  xdotool click 1
}

# Saves a picture of the window of CLASS, of a part of the screen (WxH+X+Y) or of the whole screen
# as NAME.png among the test artifacts in the build folder.
E2E_ARTIFACTS="$E2E_BIN/e2e-artifacts"
screenshot() {
  local name=$1 class=${2:-} crop=""
  mkdir -p "$E2E_ARTIFACTS"
  if [[ "$class" =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]]; then
    crop="-crop $class"
  elif [ -n "$class" ]; then
    local x y w h
    read -r x y w h _ <<<"$(probe rect "$class")"
    crop="-crop ${w}x${h}+${x}+${y}"
  fi
  # shellcheck disable=SC2086  # crop is two words or none
  xwd -root -silent | convert xwd:- $crop +repage "$E2E_ARTIFACTS/$name.png"
}

# stop_background NAME: ends each process whose ID the array NAME holds, waits for it, and empties
# the array.
stop_background() {
  local -n pids=$1
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}

# Receipt printers on this machine's network ports, for the network drawer: each started one is
# stopped by stop_printers (a test that starts them stops them on its exit too).
printer_pids=()
stop_printers() { stop_background printer_pids; }
# A printer's raw port on 127.0.0.1:PORT (or, with ADDRESS ::1, on [::1]:PORT): the bytes of each
# connection, in hex, become one line of printer.hex once the program has closed it (a connection
# without bytes leaves no line).
start_printer() {
  local port=$1 address=${2:-127.0.0.1} listen=TCP-LISTEN bind=${2:-127.0.0.1}
  [ "$address" = ::1 ] && listen=TCP6-LISTEN bind="[::1]"
  : >"$E2E_WORK/printer.hex"
  socat -u "$listen:$port,bind=$bind,reuseaddr,fork" \
    "SYSTEM:xxd -p -c 1000 >>'$E2E_WORK/printer.hex'" 2>>"$E2E_WORK/socat.log" &
  printer_pids+=($!)
  for _ in $(seq 1 100); do
    listening "$port" "$address" && return 0
    sleep 0.05
  done
  fail "no printer listens on port $port of $address"
}
# The connections the printer has had, "|" between them; those of a status request alone (DLE EOT
# 1, 10 04 01, with which the program watches the drawer after a kick) left out: this printer
# never answers one, and drawer_state_test.sh tests them with a printer that does.
connections() { { grep -vx 100401 "$E2E_WORK/printer.hex" || true; } | paste -sd '|'; }

# A receipt printer with a cash drawer whose state the test sets (printer_standin.pl): it answers
# each status request (DLE EOT 1) with pin 3's level and takes the kick. The drawer is closed
# until set_drawer says otherwise; both printers below read the same state.
#   start_drawer_printer PORT [LEVEL]   on 127.0.0.1:PORT; LEVEL (high, the default, or low) is
#                                       pin 3's level while the drawer is open. Stopped by
#                                       stop_printers. Its connections, one a line ("MS HEX",
#                                       see printer_standin.pl), are in $E2E_WORK/drawer-printer.log.
#   start_com_printer N [LEVEL]         on Wine's COM port N, through a pseudo-terminal; its line,
#                                       one "connection", is in $E2E_WORK/comN-printer.log once
#                                       stop_server has stopped the line.
#   set_drawer open|closed|silent       the drawer opened or closed by hand; "silent": the printer
#                                       answers no more status requests.
drawer_state_file="$E2E_WORK/drawer.state"
set_drawer() { echo "$1" >"$drawer_state_file"; }
start_drawer_printer() {
  local port=$1 level=${2:-high} started="$E2E_WORK/drawer-printer.port"
  : >"$E2E_WORK/drawer-printer.log"
  : >"$started"
  perl "$E2E_SRC/tests/e2e/printer_standin.pl" "$port" "$drawer_state_file" \
    "$E2E_WORK/drawer-printer.log" "$level" >"$started" 2>>"$E2E_WORK/drawer-printer.err" &
  printer_pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$started" ] && return 0
    kill -0 "${printer_pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  fail "no drawer printer on port $port: $(cat "$E2E_WORK/drawer-printer.err")"
}
start_com_printer() {
  local n=$1 level=${2:-high} line="$E2E_WORK/com$1.line" fd
  : >"$E2E_WORK/com$n-printer.log"
  rm -f "$line"
  socat "PTY,link=$line,rawer" "SYSTEM:exec perl '$E2E_SRC/tests/e2e/printer_standin.pl' - \
'$drawer_state_file' '$E2E_WORK/com$n-printer.log' $level" 2>>"$E2E_WORK/socat.log" &
  local pid=$!
  for _ in $(seq 1 100); do
    [ -e "$line" ] && break
    sleep 0.05
  done
  if [ ! -e "$line" ]; then
    e2e_lines+=("$pid")
    fail "socat made no pseudo-terminal for the printer on COM$n"
    return 1
  fi
  # The terminal's own side kept open, as start_com_port does.
  exec {fd}<>"$line"
  e2e_lines+=("$pid $fd")
  ln -sfn "$line" "$WINEPREFIX/dosdevices/com$n"
}

# json_fields FILE PATH...: each field of the JSON object in FILE named by its path (drawer.state),
# as JSON, one a line: strings quoted, numbers bare, null as null. Fails when FILE holds no JSON
# object of UTF-8 or the object lacks a field.
# till_status PORT PATH...: those fields of the till's status (GET /status on 127.0.0.1:PORT) now,
# "|" between them.
json_fields() {
  perl -MJSON::PP -e '
    open(my $in, "<:raw", shift @ARGV) or die "no answer\n";
    my $status = JSON::PP->new->utf8->decode(do { local $/; <$in> });
    die "not an object\n" unless ref $status eq "HASH";
    my $json = JSON::PP->new->utf8->allow_nonref->canonical;
    for my $path (@ARGV) {
      my $value = $status;
      for my $key (split /\./, $path) {
        die "no $path\n" unless ref $value eq "HASH" && exists $value->{$key};
        $value = $value->{$key};
      }
      print $json->encode($value), "\n";
    }' "$@"
}
till_status() {
  local port=$1 answer="$E2E_WORK/till-status.json"
  shift
  curl -s -o "$answer" --max-time 5 "http://127.0.0.1:$port/status" &&
    json_fields "$answer" "$@" | paste -sd '|'
}

# within WHAT MOST-MS EXPECTED COMMAND...: COMMAND prints EXPECTED within MOST-MS milliseconds
# (asked every 100 ms); says how long that took.
within() {
  local what=$1 most=$2 expected=$3 start now
  shift 3
  e2e_checks=$((e2e_checks + 1))
  start=$(date +%s%3N)
  while true; do
    now=$(date +%s%3N)
    if [ "$("$@" 2>/dev/null)" = "$expected" ]; then
      echo "$what: after $((now - start)) ms"
      return 0
    fi
    if [ $((now - start)) -ge "$most" ]; then
      fail "$what: [$("$@" 2>&1)] after $most ms, expected [$expected]"
      return 0
    fi
    sleep 0.1
  done
}

# The Event Log's events, as Wine traces them into the server's output when it is started with
# WINEDEBUG=-all,fixme+advapi,+eventlog (tests/e2e/event_trace.pl reads the trace).
# traced_events: NUL-separated fields; traced_ids: "0x400003e8 information" a line; traced_count
# ID: how many have the ID.
traced_events() { perl "$E2E_SRC/tests/e2e/event_trace.pl" "$E2E_WORK/server.log"; }
traced_ids() {
  local fields i=0 count
  mapfile -d '' fields < <(traced_events)
  while [ "$i" -lt "${#fields[@]}" ]; do
    echo "${fields[i]} ${fields[i + 1]}"
    count=${fields[i + 2]}
    i=$((i + 3 + count))
  done
}
traced_count() { traced_ids | grep -c "^$1 " || true; }
