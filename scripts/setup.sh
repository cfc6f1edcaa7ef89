#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when some are missing.
# run.sh and test.sh call it first; it may also be run alone.
#
#   scripts/setup.sh [GROUP]            install what is missing (nothing to do: returns at once)
#   scripts/setup.sh --dry-run [GROUP]  print what is missing and the commands that would install it
#
# GROUP is "build" (what the builds need: compilers, libraries, NSIS), "tests" (what running the
# program and its tests needs: Wine, X, printers, the browser) or, without one, both. test.sh
# installs the tests' packages while the builds run.
#
# One dpkg-query call tells what is installed, so the usual case, everything present, costs a few
# milliseconds and never runs apt-get. Otherwise: as root it installs directly; as another user
# through sudo when there is one; else it prints the commands to run as root and fails.
set -euo pipefail

build_packages=(
  cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev  # the portable core and its tests
  g++-mingw-w64-i686                                    # the 32-bit Windows program
  libboost1.81-dev                                      # the web page: Boost.Asio and Beast
  clang-14 libclang-rt-14-dev                            # fuzzing
  nsis                                                   # the installer
)
# The 32-bit Wine comes from the i386 architecture; the rest is the machine's own.
test_packages=(
  wine wine32:i386 xvfb xauth fonts-liberation fonts-wine  # Wine on a private X display
  socat xxd xdotool x11-apps imagemagick                 # end-to-end tests: lines, keys, pictures
  cups-daemon cups-client libcups2:i386                  # end-to-end tests: printers for Wine
  chromium chromium-driver perl curl                     # end-to-end tests: the web page
  python3-prometheus-client prometheus                   # the metrics text read back, scraped
)

usage() {
  echo "usage: scripts/setup.sh [--dry-run] [build|tests]" >&2
  exit 2
}
dry_run=0
if [ "${1:-}" = --dry-run ]; then
  dry_run=1
  shift
fi
[ $# -le 1 ] || usage
case "${1:-}" in
  "") packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  build) packages=("${build_packages[@]}") ;;
  tests) packages=("${test_packages[@]}") ;;
  *) usage ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: this project builds on Debian 12 (dpkg and apt-get); install by hand:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

# Installed packages as dpkg names them: the machine's own with or without ":arch" (multi-arch
# libraries carry it), foreign ones always with it. A package dpkg only remembers (removed, its
# configuration kept) is not installed.
native=$(dpkg --print-architecture)
declare -A installed=()
while IFS=$'\t' read -r name status; do
  [ "$status" = installed ] || continue
  installed[$name]=1
  [ "$name" = "${name%:"$native"}" ] || installed[${name%:"$native"}]=1
done < <(dpkg-query -W -f='${binary:Package}\t${db:Status-Status}\n' -- "${packages[@]}" \
  2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} = 0 ]; then
  [ "$dry_run" = 0 ] || echo "setup: nothing is missing"
  exit 0
fi

commands=()
need_i386=0
for p in "${missing[@]}"; do [[ "$p" != *:i386 ]] || need_i386=1; done
if [ "$need_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  commands+=("dpkg --add-architecture i386")
fi
commands+=("apt-get update" "apt-get install -y --no-install-recommends ${missing[*]}")

echo "setup: missing packages: ${missing[*]}"
as_root=() shown=""
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: installing them needs root, and there is no sudo. As root, run:" >&2
    printf '  %s\n' "${commands[@]}" >&2
    echo "then run this command again." >&2
    exit 1
  fi
  as_root=(sudo) shown="sudo "
fi

if [ "$dry_run" = 1 ]; then
  echo "setup: would run:"
  printf '  %s\n' "${commands[@]/#/$shown}"
  exit 0
fi
for command in "${commands[@]}"; do
  echo "setup: $shown$command"
  # shellcheck disable=SC2086  # each command is a plain list of words
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive $command
done
