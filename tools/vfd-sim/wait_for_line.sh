# Sourced by the live view's tests.
#
#   wait_for_line FILE TEXT
#       waits until FILE has a line that is exactly TEXT (5 s at most); otherwise prints the
#       failure and FILE and ends the test with status 1.

wait_for_line() {
  for _ in $(seq 100); do
    grep -qxF "$2" "$1" && return 0
    sleep 0.05
  done
  echo "FAIL: the view never showed: $2"
  cat "$1"
  exit 1
}
