#!/usr/bin/env bash
# Builds the benchmarks and runs them, printing their tables:
#   finish  Finish against the openssl command, whole processes on both sides
#   lists   the wizard with 10,000, 100,000 and 1,000,000 IMEIs on shown windows, on a
#           private Xvfb with openbox and offscreen
#   finish-shown  Finish on the shown wizard with as many IMEIs, to the "Success!" box, with
#           and without "View Certificate Request File"
#   copy    Ctrl+A and Ctrl+C in the result area after Finish with the view ticked, each
#           until xclip, a process of its own, has read the whole selection (Xvfb only)
# Usage: bench/run-benchmarks.sh [all|finish|lists|finish-shown|copy] [options of large_lists]
#   FINISH_RUNS=N sets the number of runs of each side of the Finish comparison (101).
# The whole run stays within about 20 minutes; larger sizes of a slow piece of work are
# left out (large_lists --skip-after). Nothing here is run by ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
what="${1:-all}"
if (($#)); then shift; fi
case "$what" in
  all|finish|lists|finish-shown|copy) ;;
  *) echo "usage: $0 [all|finish|lists|finish-shown|copy] [options of large_lists]" >&2; exit 2 ;;
esac

# The copy table reads the selections with xclip, another client of the X server.
"$root/scripts/install-deps.sh" --bench
for tool in openssl Xvfb openbox xprop xclip sort /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

"$root/scripts/configure.sh" build
if ! built="$(cmake --build "$root/build" -j 4 --target finish_process finish_vs_openssl \
                wizard_finish_reference large_lists wizard_large_lists 2>&1)"; then
  echo "$built" >&2
  exit 1
fi
bench="$root/build/bench"

echo "commit $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?')," \
     "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
     "OpenSSL $(openssl version | cut -d' ' -f2), $(date -u '+%Y-%m-%d %H:%M UTC')"
if [[ $what == all || $what == finish ]]; then
  echo
  echo "== build/bench/finish_vs_openssl ${FINISH_RUNS:-101}"
  "$bench/finish_vs_openssl" "${FINISH_RUNS:-101}"
fi
case "$what" in
  all) work=lists,finish,copy ;;
  lists) work=lists ;;
  finish-shown) work=finish ;;
  copy) work=copy; set -- --platforms xvfb "$@" ;; # offscreen has no selection to read
  *) work= ;;
esac
if [[ -n $work ]]; then
  echo
  echo "== tests/desktop/with-x-server.sh --wm -- build/bench/large_lists --work $work $*"
  "$root/tests/desktop/with-x-server.sh" --wm -- "$bench/large_lists" --work "$work" "$@"
fi
