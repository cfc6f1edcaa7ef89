# Sourced by the tests: a serial line on a pseudo-terminal, for a Wine COM port to point at.
#
#   pty_line_start LINK OUTPUT LOG
#       makes LINK a pseudo-terminal whose output socat appends to OUTPUT (its messages to LOG);
#       sets PTY_LINE_PID (socat) and PTY_LINE_FD, the terminal's own side, kept open so that a
#       program closing its port does not hang the line up before socat has read everything.
#       Returns 1 when no terminal appeared within 5 s.
#   pty_line_stop PID FD
#       stops that socat and closes that side.

pty_line_start() {
  local link=$1 output=$2 log=$3
  rm -f "$link"
  socat -u "PTY,link=$link,rawer" "OPEN:$output,wronly,append" 2>>"$log" &
  PTY_LINE_PID=$!
  for _ in $(seq 1 100); do
    [ -e "$link" ] && break
    sleep 0.05
  done
  [ -e "$link" ] || return 1
  exec {PTY_LINE_FD}<>"$link"
}

pty_line_stop() {
  local pid=$1 fd=$2
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  [ -n "$fd" ] && eval "exec $fd>&-"
  return 0
}
