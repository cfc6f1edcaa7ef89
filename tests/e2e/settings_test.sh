#!/usr/bin/env bash
# The settings panel, used with the keyboard as an operator would: "Inställningar" opens it with
# the focus in the display identifier; Tab and Shift+Tab follow the tab order (the test button
# last); a drawer kind typed and left with Alt+T ("S&täng") is in force for the next drawer request
# although the file still holds the old one; Alt+S ("&Spara") writes the file, connects the new
# display and greets on it at once. Saving twice with an OPOS display leaves it working.
. "$(dirname "$0")/lib.sh" "$1"

WINDOW=TF_Veridazudavuravu

prepare_app "$E2E_BIN/stand-in/VctDrawUPV5500.DLL"
calls="$app/VctDrawUPV5500.log"
ini() { iconv -f CP1252 -t UTF-8 "$app/KELVOVFD.INI" | tr -d '\r' | paste -sd '|'; }


# 1. The panel, its tab order, and a drawer kind left unsaved.
start_com_port 3
start_com_port 5
write_ini "[LCD]" "ID=Epson kompatibel comport 3" "Div_FastC1=N" "Div_FastC2=N" \
  "[CASHDRAWER]" "ID=SHARPUPV5500D1"
start_server "$app"
open_window
expect "the window" visible probe visible $WINDOW
open_settings
expect "focus after Inställningar" "Edit:Epson kompatibel comport 3" focus
screenshot settings $WINDOW

order=("Button:Centrerat" "Button:Centrerat" "Button:&Spara" "Button:S&täng" "Edit:SHARPUPV5500D1"
  "Button:Testa &displayen" "Edit:Epson kompatibel comport 3")
for expected in "${order[@]}"; do
  keys Tab
  expect "Tab to $expected" "$expected" focus
done
keys shift+Tab
expect "Shift+Tab back to the test button" "Button:Testa &displayen" focus
keys shift+Tab
expect "Shift+Tab back to the drawer kind" "Edit:SHARPUPV5500D1" focus
type_text SHARPUPV5500D2
expect "the drawer kind typed" "Edit:SHARPUPV5500D2" focus
keys alt+t
expect "the panel closed, the focus back on the window" "$WINDOW:Kelvo vovovozudar" focus
check "drawer request" 0 send 3
expect "the drawer opened with the kind typed" "OpenDrawer(2)" bash -c "tr -d '\\r' <'$calls'"
expect "the file unchanged" \
  "[LCD]|ID=Epson kompatibel comport 3|Div_FastC1=N|Div_FastC2=N|[CASHDRAWER]|ID=SHARPUPV5500D1" ini

# 2. "&Spara" with a new display identifier: written, connected and greeted at once; the drawer
# kind typed before is saved with it.
open_settings
expect "focus after the second Inställningar" "Edit:Epson kompatibel comport 3" focus
keys Home shift+End
type_text "Epson kompatibel comport 5"
keys alt+s
expect "the file after saving" \
  "[LCD]|ID=Epson kompatibel comport 5|Div_FastC1=N|Div_FastC2=N|[CASHDRAWER]|ID=SHARPUPV5500D2" ini
e2e_checks=$((e2e_checks + 1))
wait_for_bytes 5 20 || fail "nothing reached COM5 after saving"
expect "the greeting on COM5" "Kelvo               |Vovovozudar         " \
  bash -c "'$VFD_SIM' --decode '$E2E_WORK/com5.bin' | paste -sd '|'"
expect "COM3 left blank" "                    |                    " \
  bash -c "'$VFD_SIM' --decode '$E2E_WORK/com3.bin' | paste -sd '|'"
check "request after saving" 0 send 1 Hej Du
expect "the request on COM5" "Hej                 |Du                  " \
  bash -c "'$VFD_SIM' --decode '$E2E_WORK/com5.bin' | paste -sd '|'"

# 3. Each "Centrerat" box is its own row's: ticking row 1's box saves Div_FastC1=J and leaves
# Div_FastC2 as it was, and the other way round.
centring() { ini | grep -o 'Div_FastC1=.|Div_FastC2=.'; }
open_settings
expect "focus in the identifier" "Edit:Epson kompatibel comport 5" focus
keys Tab space alt+s
expect "row 1 ticked" "Div_FastC1=J|Div_FastC2=N" centring
open_settings
keys Tab Tab space alt+s
expect "row 2 ticked, row 1 as it was" "Div_FastC1=J|Div_FastC2=J" centring
open_settings
keys Tab space alt+s
expect "row 1 unticked, row 2 as it was" "Div_FastC1=N|Div_FastC2=J" centring

# 4. Chosen from the drop-down lists instead of typed: the drawer kind is in force at once, the
# display identifier with "&Spara".
: >"$calls"
open_settings
choose_from_list 99 3  # the drawer kind: SHARPUPV5500D1
expect "the drawer kind chosen" "Edit:SHARPUPV5500D1" focus
keys alt+t
check "drawer request after choosing" 0 send 3
expect "the drawer opened with the kind chosen" "OpenDrawer(1)" bash -c "tr -d '\r' <'$calls'"
open_settings
choose_from_list 27 2  # the display identifier: Epson kompatibel comport 3
expect "the display identifier chosen" "Edit:Epson kompatibel comport 3" focus
: >"$E2E_WORK/com3.bin"
keys alt+s
expect "the greeting on COM3 after choosing it (row 2 centred)" "Kelvo               |   Vovovozudar      " \
  bash -c "'$VFD_SIM' --decode '$E2E_WORK/com3.bin' | paste -sd '|'"
stop_server

# 5. An OPOS display (the test's own control), saved twice: still open, claimed and enabled, and
# showing what it is sent.
wine regsvr32 "$E2E_BIN/stand-in/StandInLineDisplay.dll" >/dev/null 2>&1 ||
  fail "the stand-in control did not register"
export KELVO_OPOS_LOG="$E2E_WORK/opos.log"
write_ini "[LCD]" "ID=Kelvo OPOS" "[CASHDRAWER]" "ID=Används ej"
start_server "$app"
last_rows() { grep ' 0 |' "$KELVO_OPOS_LOG" | tail -n 1 | cut -d' ' -f3-; }
expect "the greeting on the OPOS display" "|Kelvo               |Vovovozudar         |" last_rows
open_window
for save in 1 2; do
  open_settings
  expect "focus before save $save" "Edit:Kelvo OPOS" focus
  : >"$KELVO_OPOS_LOG"
  keys alt+s
  expect "save $save lets go and connects again" \
    "DeviceEnabled=0 0|Release 0|Close 0|Open(Kelvo OPOS) 0|Claim(1000) 0|DeviceEnabled=1 0" \
    bash -c "grep -v '^ResultCode ' '$KELVO_OPOS_LOG' | head -n 6 | paste -sd '|'"
  expect "the greeting after save $save" "|Kelvo               |Vovovozudar         |" last_rows
done
check "request after two saves" 0 send 1 "Efter" "sparandet"
expect "the request on the OPOS display" "|Efter               |sparandet           |" last_rows

finish
