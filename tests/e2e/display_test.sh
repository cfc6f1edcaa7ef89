#!/usr/bin/env bash
# The whole road from the cash register to a serial display: kelvovfd.exe reads KELVOVFD.INI
# beside it, connects the display on COM3 (a pseudo-terminal here), greets, and shows requests 1
# and 2 byte-exact; the virtual display shows the rows. A display that cannot be connected gives
# the failure box, and requests 1 and 2 then change nothing.
. "$(dirname "$0")/lib.sh" "$1"

[ -x "$VFD_SIM" ] || { fail "no $VFD_SIM: build the linux preset first"; finish; exit 1; }

prepare_app

# expect_bytes N HEX: COM port N has received exactly these bytes (spaces in HEX are ignored).
expect_bytes() {
  local want
  want=$(echo "$2" | tr -d ' ')
  wait_for_bytes "$1" $((${#want} / 2)) || true
  sleep 0.2  # nothing more may follow
  local got
  got=$(xxd -p "$E2E_WORK/com$1.bin" | tr -d '\n')
  e2e_checks=$((e2e_checks + 1))
  [ "$got" = "$want" ] || fail "COM$1 received $got, expected $want"
}

# expect_rows N ROW1 ROW2: the virtual display fed with everything COM port N received shows
# these rows (padded to 20).
pad20() {
  local text=$1
  while [ ${#text} -lt 20 ]; do text="$text "; done
  printf '%s' "$text"
}
expect_rows() {
  local want got
  want="$(pad20 "$2")"$'\n'"$(pad20 "$3")"
  got=$("$VFD_SIM" --decode "$E2E_WORK/com$1.bin")
  e2e_checks=$((e2e_checks + 1))
  [ "$got" = "$want" ] || fail "the display shows [$got], expected [$want]"
}


ESC_AT=1b40 FF=0c ROW1=1f240101 ROW2=1f240102
hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP437 | xxd -p | tr -d '\n'; }

# 1. Centred row 1: the greeting, then a two-row request with Swedish letters.
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "Div_FastC1=J" "Div_FastC2=N" \
  "[CASHDRAWER]" "ID=Används ej"
start_server "$app"
greeting="$ESC_AT $FF $ESC_AT $FF $ROW1 1f240801 $(hex Kelvo) $ROW2 $(hex Vovovozudar)"
expect_bytes 3 "$greeting"
expect_rows 3 "       Kelvo" "Vovovozudar"
[ "$(mirror)" = "Kelvo|Vovovozudar" ] || fail "mirror after greeting: $(mirror)"

check "request 1" 0 send 1 "Hej" "Välkommen åter"
request1="$FF $ESC_AT $FF $ROW1 1f240801 $(hex Hej) $ROW2 $(hex 'Välkommen åter')"
expect_bytes 3 "$greeting $request1"
expect_rows 3 "       Hej" "Välkommen åter"
[ "$(mirror)" = "Hej|Välkommen åter" ] || fail "mirror after request 1: $(mirror)"

check "request 2" 0 send 2 "Summa" "123,50" "Kontant" "200,00"
request2="$FF $ESC_AT $FF $ROW1 $(hex 'Summa         123,50') $ROW2 $(hex 'Kontant       200,00')"
expect_bytes 3 "$greeting $request1 $request2"
expect_rows 3 "Summa         123,50" "Kontant       200,00"
[ "$(mirror)" = "Summa 123,50|Kontant 200,00" ] || fail "mirror after request 2: $(mirror)"
stop_server

# 2. Nothing centred.
start_com_port 3
write_ini "[LCD]" "ID=Epson kompatibel comport 3"
start_server "$app"
greeting="$ESC_AT $FF $ESC_AT $FF $ROW1 $(hex Kelvo) $ROW2 $(hex Vovovozudar)"
expect_bytes 3 "$greeting"
expect_rows 3 "Kelvo" "Vovovozudar"
# Control bytes in a row (A, ESC, @, B, FF, C) reach the display as blanks, never as commands.
printf 'A\x1b@B\x0cC\xa4Rad 2' >"$E2E_WORK/control-bytes"
check "a row with control bytes" 0 send --bytes "$E2E_WORK/control-bytes" 1
expect_bytes 3 "$greeting $FF $ESC_AT $FF $ROW1 $(hex 'A @B C') $ROW2 $(hex 'Rad 2')"
expect_rows 3 "A @B C" "Rad 2"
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
wait_for_output "Kelvo|Vovovozudar" mirror || fail "mirror after failed connection: $(mirror)"
check "request 1 while inactive" 0 send 1 "Hej" "Du"
check "request 2 while inactive" 0 send 2 "Summa" "1,00" "Kontant" "2,00"
[ "$(mirror)" = "Kelvo|Vovovozudar" ] || fail "requests changed the mirror: $(mirror)"

finish
