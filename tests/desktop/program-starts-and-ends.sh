#!/usr/bin/env bash
# The program's own binary on the X server of $DISPLAY (with a window manager): it starts in an
# empty folder, maps its window with the keyboard focus in it, and Exit with Yes, both by keys,
# ends it with exit code 0 and the log's closing line. Usage: program-starts-and-ends.sh PROGRAM
set -euo pipefail
program="$(realpath "$1")"
folder="$(mktemp -d)"
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
cd "$folder"

fail() { echo "FAILED: $*" >&2; [ -f AppLog.txt ] && cat AppLog.txt >&2; exit 1; }

# Waits up to 30 s for a visible window of exactly this title; prints its id.
window_named() {
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}

"$program" &
program_pid=$!

frame="$(window_named 'Orvanta Developer Certificate Request Wizard Version v2.1')" ||
  fail "the wizard's window was not mapped"
deadline=$((SECONDS + 30))
until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]; do
  ((SECONDS < deadline)) || fail "the wizard's window did not get the keyboard focus"
  sleep 0.05
done

xdotool key alt+x
window_named 'Confirm' >/dev/null || fail "Exit asked no question"
xdotool key Return

deadline=$((SECONDS + 30))
while kill -0 "$program_pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "Yes did not end the program"
  sleep 0.05
done
status=0
wait "$program_pid" || status=$?
program_pid=""
((status == 0)) || fail "exit code $status"
# A log line: milliseconds, the level in brackets, the text, CR LF.
log_text() { sed -e 's/^[0-9]* \[[^]]*\] //' -e 's/\r$//'; }
[ "$(head -n1 AppLog.txt | log_text)" = "Vantrel Application being launched..!" ] ||
  fail "the log does not begin with the start"
[ "$(tail -n1 AppLog.txt | log_text)" = "Vantrel App being closed..!" ] ||
  fail "the log does not end with the close"
[ ! -e AppStore.txt ] || fail "the country file stayed"
echo "the program started, showed its window and ended on Exit"
