#!/usr/bin/env bash
# The whole road from the cash register to a serial display: kelvovfd.exe reads KELVOVFD.INI
# beside it, connects the display on COM3 (a pseudo-terminal here), greets, and shows requests 1
# and 2 byte-exact; the virtual display shows the rows. A display that cannot be connected gives
# the failure box, and requests 1 and 2 then change nothing.
. "$(dirname "$0")/lib.sh" "$1"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

prepare_app

# How many of the bytes each COM port received the checks have accounted for.
declare -A com_checked=()

# Sent after each check so that "nothing more follows" needs no sleep: the server handles requests
# in order, so anything it sends before this one shows up ahead of its bytes. Rows of 20
# characters give the same bytes whether row 1 is centred or not.
MARKER=00000000000000000000

# expect_display N HEX ROW1 ROW2: the next bytes COM port N receives are exactly HEX (spaces
# ignored), nothing else comes before the next request, and the virtual display fed with
# everything up to them shows these rows (padded to 20).
expect_display() {
  local n=$1 want got marker from end
  local file="$E2E_WORK/com$1.bin"
  want=$(echo "$2" | tr -d ' ')
  from=${com_checked[$n]:-0}
  end=$((from + ${#want} / 2))
  wait_for_bytes "$n" "$end" || true
  got=$(tail -c "+$((from + 1))" "$file" | head -c "$((end - from))" | xxd -p | tr -d '\n')
  e2e_checks=$((e2e_checks + 1))
  [ "$got" = "$want" ] || fail "COM$n received $got, expected $want"

  want="$(pad20 "$3")"$'\n'"$(pad20 "$4")"
  got=$(head -c "$end" "$file" | "$VFD_SIM" --decode -)
  e2e_checks=$((e2e_checks + 1))
  [ "$got" = "$want" ] || fail "the display shows [$got], expected [$want]"

  marker=$(echo "$FF $ESC_AT $FF $ROW1 $(hex $MARKER) $ROW2 $(hex $MARKER)" | tr -d ' ')
  check "the marker request" 0 send 1 "$MARKER" "$MARKER"
  wait_for_bytes "$n" $((end + ${#marker} / 2)) || true
  got=$(tail -c "+$((end + 1))" "$file" | xxd -p | tr -d '\n')
  e2e_checks=$((e2e_checks + 1))
  [ "$got" = "$marker" ] || fail "COM$n received $got after them, expected only the marker $marker"
  com_checked[$n]=$((end + ${#marker} / 2))
}

ESC_AT=1b40 FF=0c ROW1=1f240101 ROW2=1f240102
hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP437 | xxd -p | tr -d '\n'; }

# 1. Centred row 1: the greeting, then a two-row request with Swedish letters.
start_com_port 3
com_checked[3]=0
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "Div_FastC1=J" "Div_FastC2=N" \
  "[CASHDRAWER]" "ID=Används ej"
start_server "$app"
[ "$(mirror)" = "Kelvo|Vovovozudar" ] || fail "mirror after greeting: $(mirror)"
expect_display 3 "$ESC_AT $FF $ESC_AT $FF $ROW1 1f240801 $(hex Kelvo) $ROW2 $(hex Vovovozudar)" \
  "       Kelvo" "Vovovozudar"

check "request 1" 0 send 1 "Hej" "Välkommen åter"
[ "$(mirror)" = "Hej|Välkommen åter" ] || fail "mirror after request 1: $(mirror)"
expect_display 3 "$FF $ESC_AT $FF $ROW1 1f240801 $(hex Hej) $ROW2 $(hex 'Välkommen åter')" \
  "       Hej" "Välkommen åter"

check "request 2" 0 send 2 "Summa" "123,50" "Kontant" "200,00"
[ "$(mirror)" = "Summa 123,50|Kontant 200,00" ] || fail "mirror after request 2: $(mirror)"
expect_display 3 \
  "$FF $ESC_AT $FF $ROW1 $(hex 'Summa         123,50') $ROW2 $(hex 'Kontant       200,00')" \
  "Summa         123,50" "Kontant       200,00"
stop_server

# 2. Nothing centred.
start_com_port 3
com_checked[3]=0
write_ini "[LCD]" "ID=Epson kompatibel comport 3"
start_server "$app"
expect_display 3 "$ESC_AT $FF $ESC_AT $FF $ROW1 $(hex Kelvo) $ROW2 $(hex Vovovozudar)" \
  "Kelvo" "Vovovozudar"
# Control bytes in a row (A, ESC, @, B, FF, C) reach the display as blanks, never as commands.
printf 'A\x1b@B\x0cC\xa4Rad 2' >"$E2E_WORK/control-bytes"
check "a row with control bytes" 0 send --bytes "$E2E_WORK/control-bytes" 1
expect_display 3 "$FF $ESC_AT $FF $ROW1 $(hex 'A @B C') $ROW2 $(hex 'Rad 2')" "A @B C" "Rad 2"
stop_server

# 3. A port that does not exist: the failure box, then requests 1 and 2 change nothing.
rm -f "$WINEPREFIX/dosdevices/com9"
write_ini "[LCD]" "ID=Epson kompatibel comport 9"
start_server "$app"
for _ in $(seq 1 100); do probe boxes | grep -q '^Fel' && break; sleep 0.1; done
boxes=$(probe boxes)
case "$boxes" in
  Fel*"Kunde inte ansluta till vovovozudar!"*) ;;
  *) fail "no failure box: [$boxes]" ;;
esac
probe press-box Fel || fail "cannot press the failure box"
# The log says why, in the system's words.
expect "why the display did not connect" 1 \
  events_matching 'Display "Epson kompatibel comport 9" not connected: Opening COM9: Error [0-9]+: .+'
wait_for_output "Kelvo|Vovovozudar" mirror || fail "mirror after failed connection: $(mirror)"
check "request 1 while inactive" 0 send 1 "Hej" "Du"
check "request 2 while inactive" 0 send 2 "Summa" "1,00" "Kontant" "2,00"
[ "$(mirror)" = "Kelvo|Vovovozudar" ] || fail "requests changed the mirror: $(mirror)"

finish
