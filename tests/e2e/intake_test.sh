#!/usr/bin/env bash
# The server answers every request with 0, survives malformed and flooding requests, and keeps
# answering; kelvo-send reports its own failures with distinct exit codes.
. "$(dirname "$0")/lib.sh" "$1"

check "no server window" 3 send 1 Hej Du
# The largest count's round trips are reserved before the window is looked for.
check "the largest count, no server window" 3 send --repeat 10000000 1 Hej Du

# The server with a serial display on COM5, so that every request is shown somewhere.
prepare_app
write_ini "[LCD]" "ID=Epson kompatibel comport 5"
start_com_port 5
start_server "$app"

for code in 0 1 2 3 4 4294967295; do
  check "code $code" 0 send "$code" Hej "Välkommen åter" 3 4
done

printf 'Hej\xa4Du' >"$E2E_WORK/no-nul"
check "a text without NUL, cbData exact" 0 send --bytes "$E2E_WORK/no-nul" 1
: >"$E2E_WORK/empty"
check "cbData 0 and no data" 0 send --bytes "$E2E_WORK/empty" 1
check "cbData 0 and no data, code 2" 0 send --bytes "$E2E_WORK/empty" 2
head -c 1048576 /dev/urandom >"$E2E_WORK/random"
for code in 1 2 3; do
  check "1 MiB of random bytes, code $code" 0 send --bytes "$E2E_WORK/random" "$code"
done
check "10,000 requests back to back" 0 send --repeat 10000 2 Summa 123,50 Kontant 200,00
grep -q '^10000 requests: median [0-9]* us, p99 [0-9]* us, max [0-9]* us$' "$E2E_WORK/out" ||
  fail "no round-trip summary: $(cat "$E2E_WORK/out")"
check "requests with pauses between them" 0 send --repeat 3 --pause 20 1 Hej Du
grep -q '^3 requests: median [0-9]* us, p99 [0-9]* us, max [0-9]* us$' "$E2E_WORK/out" ||
  fail "no round-trip summary with pauses: $(cat "$E2E_WORK/out")"

check "still answering" 0 send 1 Kelvo Vovovozudar
kill -0 "$e2e_server_pid" 2>/dev/null || fail "the server is gone"
[ "$(probe visible TF_Veridazudavuravu)" = hidden ] || fail "the window is not hidden"
boxes=$(probe boxes)
[ -z "$boxes" ] || fail "a message box is open: $boxes"

check "a character without a code page 1252 form" 4 send 1 "Zł"
check "bad code" 2 send x Hej
check "code too large" 2 send 4294967296 Hej
check "no code" 2 send
check "unknown option" 2 send --fast 1
check "a count above the largest" 2 send --repeat 10000001 1
check "a pause without a number" 2 send --repeat 2 --pause x 1
check "a pause without --repeat" 2 send --pause 10 1
check "unreadable file" 7 send --bytes "$E2E_WORK/missing" 1

finish
