#!/usr/bin/env bash
# setup.sh decides from dpkg's answer what to install and how: nothing (and no apt-get) when all is
# there; only the missing packages, with the i386 architecture added first when the 32-bit Wine
# needs it; directly as root, through sudo otherwise, or, without sudo, the commands to run as root
# and a failure. dpkg, apt-get, sudo and id are stand-ins here that log what they are asked.
set -u
setup="$(cd "$(dirname "$0")" && pwd)/setup.sh"
bash=$(command -v bash)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

stubs="$dir/bin"
mkdir -p "$stubs"
for tool in cat env grep; do ln -s "$(command -v "$tool")" "$stubs/$tool"; done
stub() {
  { echo "#!$bash"; cat; } >"$stubs/$1"
  chmod +x "$stubs/$1"
}
# dpkg-query reports every package asked for as installed, libraries with ":amd64" as dpkg names
# multi-arch libraries, unless $STUB_DIR/report has a line "PACKAGE|NAME|STATUS" for it (NAME
# empty: dpkg does not know the package).
stub dpkg-query <<'END'
declare -A report=()
while IFS='|' read -r p name state; do report[$p]="$name|$state"; done <"$STUB_DIR/report"
while [ "$1" != -- ]; do shift; done
shift
for p in "$@"; do
  if [ -n "${report[$p]:-}" ]; then
    IFS='|' read -r name state <<<"${report[$p]}"
    [ -z "$name" ] || printf '%s\t%s\n' "$name" "$state"
  elif [[ $p == lib* ]]; then
    printf '%s:amd64\tinstalled\n' "$p"
  else
    printf '%s\tinstalled\n' "$p"
  fi
done
END
stub dpkg <<'END'
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$STUB_DIR/foreign" ;;
  *) echo "${SUDO:-}dpkg $*" >>"$STUB_DIR/log" ;;
esac
END
stub apt-get <<'END'
echo "${SUDO:-}apt-get $* [${DEBIAN_FRONTEND:-}]" >>"$STUB_DIR/log"
END
stub id <<'END'
cat "$STUB_DIR/uid"
END
with_sudo() {
  stub sudo <<'END'
SUDO="sudo " exec "$@"
END
}
without_sudo() { rm -f "$stubs/sudo"; }

# run NAME UID FOREIGN-ARCHS REPORT [ARGS]: setup.sh with these stand-ins; REPORT holds dpkg's
# answers that differ from "installed", a line "PACKAGE|NAME|STATUS" each.
run() {
  case_name=$1
  echo "$2" >"$dir/uid"
  printf '%s' "$3" >"$dir/foreign"
  printf '%s\n' "$4" >"$dir/report"
  : >"$dir/log"
  status=0
  PATH="$stubs" STUB_DIR="$dir" "$bash" "$setup" "${@:5}" >"$dir/out" 2>"$dir/err" || status=$?
}
# expect STATUS COMMANDS: the exit status, and the commands that ran, "|" between them.
expect() {
  local ran
  ran=$(paste -sd '|' "$dir/log")
  [ "$status" = "$1" ] || fail "$case_name: exit $status, expected $1; $(cat "$dir/err")"
  [ "$ran" = "$2" ] || fail "$case_name: ran [$ran], expected [$2]"
}
# says TEXT: the script told the user TEXT.
says() {
  grep -qF -- "$1" "$dir/out" "$dir/err" ||
    fail "$case_name: no [$1] in [$(cat "$dir/out" "$dir/err")]"
}

I386=i386
UPDATE="apt-get update [noninteractive]"
INSTALL="apt-get install -y --no-install-recommends"
with_sudo

run "all there, as root" 0 "$I386" ""
expect 0 ""
[ -s "$dir/out" ] || [ -s "$dir/err" ] && fail "$case_name: printed something"

run "all there, not root" 1000 "$I386" ""
expect 0 ""

run "one missing, as root" 0 "$I386" "nsis||"
expect 0 "$UPDATE|$INSTALL nsis [noninteractive]"
says "missing packages: nsis"

run "a library, and a package removed with its configuration kept" 0 "$I386" \
  "clang-14|clang-14|config-files
libgtest-dev||"
expect 0 "$UPDATE|$INSTALL libgtest-dev clang-14 [noninteractive]"

run "only another architecture's build" 0 "$I386" "g++|g++:i386|installed"
expect 0 "$UPDATE|$INSTALL g++ [noninteractive]"

run "no i386 architecture yet" 0 "" "wine32:i386||"
expect 0 "dpkg --add-architecture i386|$UPDATE|$INSTALL wine32:i386 [noninteractive]"

run "32-bit Wine missing, i386 there" 0 "$I386" "wine32:i386||"
expect 0 "$UPDATE|$INSTALL wine32:i386 [noninteractive]"

run "not root, with sudo" 1000 "" "wine32:i386||
xvfb||"
expect 0 "sudo dpkg --add-architecture i386|sudo $UPDATE|sudo $INSTALL wine32:i386 xvfb [noninteractive]"

run "dry run" 1000 "$I386" "nsis||" --dry-run
expect 0 ""
says "sudo $INSTALL nsis"

without_sudo
run "not root, no sudo" 1000 "" "wine32:i386||"
expect 1 ""
says "dpkg --add-architecture i386"
says "$INSTALL wine32:i386"

run "bad argument" 0 "$I386" "" --now
expect 2 ""

# A group installs only its own missing packages; the i386 architecture is the tests' concern.
with_sudo
run "the builds' group" 0 "" "nsis||
wine32:i386||" build
expect 0 "$UPDATE|$INSTALL nsis [noninteractive]"

run "the tests' group" 0 "" "nsis||
wine32:i386||" tests
expect 0 "dpkg --add-architecture i386|$UPDATE|$INSTALL wine32:i386 [noninteractive]"

run "the builds' group, all there" 0 "" "wine32:i386||" build
expect 0 ""

run "dry run of a group" 1000 "$I386" "nsis||
curl||" --dry-run tests
expect 0 ""
says "sudo $INSTALL curl"
grep -q nsis "$dir/out" && fail "$case_name: names nsis, which is the builds'"

run "no such group" 0 "$I386" "" everything
expect 2 ""

run "two groups" 0 "$I386" "" build tests
expect 2 ""

[ "$failures" = 0 ] && echo "setup.sh: all cases passed"
[ "$failures" = 0 ]
