#!/usr/bin/env bash
# vfd-sim --decode prints the two rows after a byte stream as exactly two lines of 20 characters;
# the end-to-end tests read the display through it. Usage: vfd_sim_decode_test.sh VFD_SIM
set -u
sim=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect NAME EXPECTED_FILE ARGS...: standard output must be byte for byte the expected file and
# the exit status 0.
expect() {
  local name=$1 expected=$2
  shift 2
  if ! "$sim" "$@" >"$dir/out" 2>"$dir/err"; then
    fail "$name: exit status not 0"
  elif ! cmp -s "$dir/out" "$expected"; then
    fail "$name: output differs"
    echo "expected:"; cat -A "$expected"; echo "actual:"; cat -A "$dir/out"
  fi
}

# A centred first row and a second row with the display's own ä and ö, as a two-row request
# reaches a serial display.
printf '\x1b@\x0c\x1f\x24\x01\x01\x1f\x24\x08\x01Kelvo\x1f\x24\x01\x02R\x84kna h\x94g' >"$dir/rows.bin"
printf '       Kelvo        \nRäkna hög           \n' >"$dir/rows.expected"
expect "two rows from a file" "$dir/rows.expected" --decode "$dir/rows.bin"
expect "two rows from standard input" "$dir/rows.expected" --decode - <"$dir/rows.bin"

# --log puts the command stream on standard error and leaves standard output to the rows.
expect "two rows with --log" "$dir/rows.expected" --log --decode "$dir/rows.bin"
grep -q 'US \$ 8 1  cursor to column 8, row 1' "$dir/err" || fail "--log: no cursor command in the log"

# A marquee on row 2 that has run past the end of the row, and an unknown byte on the way.
{
  printf '\x1b@\x0c\x1f\x24\x01\x01Kelvo\x07\x1f\x03\x1f\x24\x01\x02'
  printf 'Vovovozudar%19s' ''
  printf 'Vov'
} >"$dir/marquee.bin"
printf 'Kelvo               \n%17sVov\n' '' >"$dir/marquee.expected"
expect "marquee" "$dir/marquee.expected" --decode "$dir/marquee.bin"

# The other command sets and tables: "Café 25,00 €" and "Räkna" as each set writes them.
printf '       Café 25,00 € \nRäkna               \n' >"$dir/sets.expected"
printf '\x1b@\x1b\x11\x0c\x1bl\x01\x01\x1bl\x08\x01Caf\x82 25,00 \xd5\x1bl\x01\x02R\x84kna' \
  >"$dir/cd5220.bin"
expect "cd5220, table 858" "$dir/sets.expected" --set cd5220 --table 858 --decode "$dir/cd5220.bin"
printf '\x1f\x11\x10\x07Caf\x82 25,00 \xd5\x10\x14R\x84kna' >"$dir/lc.bin"
expect "Logic Controls, table 858" "$dir/sets.expected" --set lc --table 858 --decode "$dir/lc.bin"
printf '!#1       Caf\x82 25,00 \xd5\r!#2R\x84kna\r' >"$dir/aedex.bin"
expect "AEDEX, table 858" "$dir/sets.expected" --set aedex --table 858 --decode "$dir/aedex.bin"
# Epson's ESC t 19 selects code page 858 whatever the table it started with.
printf '\x1b@\x1bt\x13\x1f\x24\x08\x01Caf\x82 25,00 \xd5\x1f\x24\x01\x02R\x84kna' >"$dir/epson.bin"
expect "Epson, ESC t" "$dir/sets.expected" --decode "$dir/epson.bin"
# With the wrong table the euro sign's byte is the dotless i of code page 850.
printf '       Café 25,00 ı \nRäkna               \n' >"$dir/850.expected"
expect "cd5220, table 850" "$dir/850.expected" --set cd5220 --table 850 --decode "$dir/cd5220.bin"

: >"$dir/empty.bin"
printf '%20s\n%20s\n' '' '' >"$dir/empty.expected"
expect "no bytes at all" "$dir/empty.expected" --decode "$dir/empty.bin"

# Mistakes give a message and a non-zero status.
for args in "--decode $dir/missing.bin" "--decode" "--bogus" "--device /dev/null --decode -" \
  "--set ibm --decode -" "--table 1252 --decode -" "--set"; do
  # shellcheck disable=SC2086
  if "$sim" $args >"$dir/out" 2>"$dir/err" </dev/null; then
    fail "vfd-sim $args: exit status 0"
  elif ! [ -s "$dir/err" ]; then
    fail "vfd-sim $args: no message"
  fi
done
"$sim" --bogus 2>&1 | grep -q '^usage: vfd-sim' || fail "--bogus: no usage message"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "vfd-sim --decode: all checks passed"
