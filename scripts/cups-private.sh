# Sourced: a private CUPS scheduler for the tests, so that Wine's print spooler has printers whose
# jobs can be read back byte for byte. It needs no system cupsd and no root: it runs as whoever
# runs the tests, with its configuration, spool and socket in a directory of its own.
#
#   cups_private_start [DIR]    makes DIR (default: a new directory under /tmp), writes the
#                               scheduler's configuration there, starts cupsd as a child of this
#                               shell and waits until it answers; exports CUPS_PRIVATE_DIR (the
#                               directory) and CUPS_SERVER (its socket), which every Wine
#                               process and every CUPS command must see. Returns 1 with the
#                               scheduler's log on standard error when it does not come up.
#   cups_private_add_capture NAME
#                               a raw queue (no driver, no filters, so the bytes of a Windows
#                               RAW job pass untouched) whose jobs land in
#                               $CUPS_PRIVATE_DIR/capture/NAME/job-ID.bin, each whole at once
#   cups_private_jobs NAME      the paths of that queue's jobs, oldest first, one a line
#   cups_private_wait_jobs NAME COUNT [SECONDS]
#                               waits until the queue holds COUNT jobs (default 10 s); false if
#                               it never does
#   cups_private_freeze, cups_private_thaw
#                               stops the scheduler where it is (SIGSTOP) and lets it go on
#                               (SIGCONT): a print service that takes connections but no longer
#                               answers. Also from another shell than the one that started it.
#   cups_private_stop           ends the scheduler this shell started, waits for it and removes
#                               its directory; unsets CUPS_SERVER
#
# Needs cupsd and lpadmin (Debian: cups-daemon, cups-client); Wine's 32-bit spooler reaches the
# scheduler through libcups2:i386. What Wine does with it:
# - the first Wine process that loads winspool.drv copies the scheduler's queues into the
#   prefix's printers, so the queues must exist before that (a queue added later is seen by the
#   next process that loads winspool.drv while no other process has it loaded);
# - a Wine process that cannot reach the scheduler (no CUPS_SERVER, or cupsd down) deletes all the
#   prefix's printers: stop the scheduler only after the Wine server;
# - a job to a queue that refuses jobs is reported to the Windows program as printed, and a
#   scheduler that stops answering blocks the spooler calls for about a minute.
#
# Device URIs "file:" do not work for raw queues, hence the small backend "capture" below.

cups_private_pid=""

cups_private_start() {
  CUPS_PRIVATE_DIR=${1:-$(mktemp -d /tmp/kelvo-cups.XXXXXX)} || return 1
  export CUPS_PRIVATE_DIR
  local d=$CUPS_PRIVATE_DIR
  mkdir -p "$d"/{bin/backend,bin/daemon,bin/filter,spool,tmp,cache,state,log,capture}
  # ServerBin: cupsd runs backends only from here, through its helper cups-exec.
  ln -s /usr/lib/cups/daemon/cups-exec "$d/bin/daemon/cups-exec"
  # Each job is written to a .part file and renamed when whole, so a reader never sees half a
  # job; jobs.log gets "ID<TAB>USER<TAB>BYTES<TAB>TITLE" for each. Mode 0700: a cupsd running as
  # root runs such a backend as root (others as the user lp, who may not write here); a cupsd
  # running as an ordinary user runs everything as that user.
  cat >"$d/bin/backend/capture" <<'EOF'
#!/bin/bash
# Device URI capture:DIR, DIR percent-encoded.
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Test capture"'; exit 0; }
dir=${DEVICE_URI#capture:}
printf -v dir '%b' "${dir//%/\\x}"
part="$dir/job-$1.part"
if [ $# -ge 6 ]; then cat -- "$6"; else cat; fi >"$part" || exit 1
size=$(wc -c <"$part")
mv -f -- "$part" "$dir/job-$1.bin" || exit 1
printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$size" "$3" >>"$dir/jobs.log"
EOF
  chmod 700 "$d/bin/backend/capture"
  # Only the socket, no network port; anyone who can reach the socket may do anything; a job
  # whose backend fails is dropped instead of stopping the queue.
  cat >"$d/cupsd.conf" <<EOF
LogLevel info
Listen $d/cups.sock
Browsing No
WebInterface No
DefaultShared No
DefaultAuthType None
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$d/cups-files.conf" <<EOF
ServerRoot $d
ServerBin $d/bin
RequestRoot $d/spool
TempDir $d/tmp
CacheDir $d/cache
StateDir $d/state
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
Printcap $d/printcap
EOF
  # A copy of cupsd, not /usr/sbin/cupsd itself: where AppArmor is on (as on a Debian desktop),
  # the profile that Debian gives /usr/sbin/cupsd lets it run backends from /usr/lib/cups only,
  # never the one above.
  cp /usr/sbin/cupsd "$d/bin/cupsd"
  "$d/bin/cupsd" -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" >"$d/log/cupsd.out" 2>&1 &
  cups_private_pid=$!
  echo "$cups_private_pid" >"$d/cupsd.pid"
  export CUPS_SERVER="$d/cups.sock"
  local _
  for _ in $(seq 1 200); do
    lpstat -r 2>/dev/null | grep -q 'is running' && return 0
    kill -0 "$cups_private_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "cups-private: cupsd did not start; its output and log:" >&2
  cat "$d/log/cupsd.out" "$d/log/error_log" >&2 2>/dev/null
  cups_private_stop
  return 1
}

cups_private_add_capture() {
  local dir="$CUPS_PRIVATE_DIR/capture/$1"
  mkdir -p "$dir"
  lpadmin -p "$1" -v "capture:$(cups_private_percent_encoded "$dir")" -E
}

# A device URI is ASCII: every other byte of a path, and a blank, as %XX.
cups_private_percent_encoded() {
  local LC_ALL=C text=$1 encoded="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      [A-Za-z0-9._/-]) encoded+=$c ;;
      *) printf -v c '%%%02X' "'$c" && encoded+=$c ;;
    esac
  done
  echo "$encoded"
}

cups_private_jobs() {
  local dir="$CUPS_PRIVATE_DIR/capture/$1" name
  [ -d "$dir" ] || return 0
  find "$dir" -maxdepth 1 -name 'job-*.bin' -printf '%f\n' | sort -V |
    while read -r name; do echo "$dir/$name"; done
}

cups_private_wait_jobs() {
  local _
  for _ in $(seq 1 $((${3:-10} * 20))); do
    [ "$(cups_private_jobs "$1" | wc -l)" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

cups_private_freeze() { kill -STOP "$(cat "$CUPS_PRIVATE_DIR/cupsd.pid")"; }
cups_private_thaw() { kill -CONT "$(cat "$CUPS_PRIVATE_DIR/cupsd.pid")"; }

cups_private_stop() {
  if [ -n "$cups_private_pid" ]; then
    # A frozen scheduler would never act on SIGTERM, and the wait would last for ever.
    kill -TERM "$cups_private_pid" 2>/dev/null || true
    kill -CONT "$cups_private_pid" 2>/dev/null || true
    wait "$cups_private_pid" 2>/dev/null || true
    cups_private_pid=""
  fi
  [ -z "${CUPS_PRIVATE_DIR:-}" ] || rm -rf "$CUPS_PRIVATE_DIR"
  unset CUPS_SERVER CUPS_PRIVATE_DIR
}
