#!/usr/bin/env bash
# The mirror rows as a person sees them: after the greeting and a request, the shown window has
# the right LED segments lit, the others dim, and unlit decimal points not drawn at all.
. "$(dirname "$0")/lib.sh" "$1"

WINDOW=TF_Veridazudavuravu
LIT=00FF00 DIM=32340E BLACK=000000

prepare_app
write_ini "[LCD]" "ID=Epson kompatibel comport 3"
start_com_port 3
start_server "$app"
wait_for_output 1 probe tray-icons KelvoTrayIconHandler || fail "no icon"
icon_menu down return
wait_for_output visible probe visible $WINDOW || fail "the window is not shown"

# The centre of a segment in cell CELL of row ROW (1 or 2), in the client area: the rows lie at
# 39, 41 and 39, 73, each cell 17 x 30 pixels from x = 2 on.
declare -A CENTRE=([1]="7 2" [2]="2 8" [4]="7 8" [6]="12 8" [7]="4 14" [11]="7 20" [14]="7 26"
  [15]="15 26")
# segment_colour NAME ROW CELL SEGMENT: the colour the picture NAME shows there, as RRGGBB.
segment_colour() {
  local x0=$((39 + 2 + 17 * $3)) y0=$(($2 == 1 ? 41 : 73)) dx dy got
  read -r dx dy <<<"${CENTRE[$4]}"
  got=$(convert "$E2E_ARTIFACTS/$1.png" -format "%[hex:p{$((client_x + x0 + dx)),$((client_y + y0 + dy))}]" info:)
  echo "${got:0:6}"
}
# expect_segments NAME ROW CELL SEGMENT=COLOUR...: the picture NAME shows these colours there.
expect_segments() {
  local name=$1 row=$2 cell=$3
  shift 3
  local pair segment want got
  for pair in "$@"; do
    segment=${pair%=*} want=${pair#*=}
    got=$(segment_colour "$name" "$row" "$cell" "$segment")
    e2e_checks=$((e2e_checks + 1))
    [ "$got" = "$want" ] ||
      fail "$name: row $row, cell $cell, segment $segment is $got, expected $want"
  done
}
# screenshot_showing NAME ROW CELL SEGMENT=COLOUR: takes the picture NAME of the window once it
# shows that colour there (the paint follows the caption; 5 s at most).
screenshot_showing() {
  for _ in $(seq 1 50); do
    screenshot "$1" $WINDOW
    [ "$(segment_colour "$1" "$2" "$3" "${4%=*}")" = "${4#*=}" ] && return 0
    sleep 0.1
  done
}
# The client area's place in a picture of the window.
read -r win_x win_y _ _ _ _ origin_x origin_y <<<"$(probe rect $WINDOW)"
client_x=$((origin_x - win_x)) client_y=$((origin_y - win_y))

# The greeting: K E L V O / V O V O V O Z U D A R.
wait_for_output "Kelvo|Vovovozudar" mirror || fail "no greeting: $(mirror)"
screenshot_showing greeting 2 10 1=$LIT
expect_segments greeting 1 0 2=$LIT 1=$DIM 4=$DIM 15=$BLACK         # K
expect_segments greeting 1 4 1=$LIT 2=$LIT 6=$LIT 14=$LIT 4=$DIM    # O
expect_segments greeting 1 5 1=$DIM 14=$DIM 15=$BLACK               # blank
expect_segments greeting 2 10 1=$LIT 2=$LIT 7=$LIT 11=$DIM          # R

check "request 1" 0 send 1 "Summa 12.50" "TACK"
wait_for_output "Summa 12.50|TACK" mirror || fail "mirror after the request: $(mirror)"
screenshot_showing mirror 1 0 1=$LIT  # S; the greeting's K has it dim
expect_segments mirror 1 0 1=$LIT 14=$LIT 4=$DIM 6=$DIM            # S
expect_segments mirror 1 6 4=$LIT 11=$LIT 1=$DIM 15=$BLACK          # 1, no point
expect_segments mirror 1 7 1=$LIT 14=$LIT 15=$LIT 2=$DIM            # 2 with its point
expect_segments mirror 1 8 1=$LIT 2=$LIT 7=$LIT 6=$DIM              # 5
expect_segments mirror 1 10 1=$DIM 15=$BLACK                        # blank after 0
expect_segments mirror 2 0 1=$LIT 4=$LIT 11=$LIT 2=$DIM 14=$DIM     # T
expect_segments mirror 2 3 2=$LIT 7=$LIT 1=$DIM 4=$DIM              # K
expect_segments mirror 2 4 1=$DIM 4=$DIM 15=$BLACK                  # blank

finish
