#!/usr/bin/env bash
# Builds Vantrel and runs every test: clang-tidy over the program's sources, then every
# test under AddressSanitizer and UndefinedBehaviorSanitizer, then every test in the
# build that run-wizard.sh uses. A failed desktop test (label desktop) is run once more before
# it counts: those tests wait on a real X server, which a loaded machine can stall past a
# deadline. Every other test counts its first run. Warnings are errors when CI=true (CI sets
# it), never in the build that run-wizard.sh makes for a user.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh" --tests
jobs="$(nproc)"

# run_suite <build folder>: the desktop tests with one rerun each, then every other test once;
# both sets run, and the suite fails when either does. The larger set runs last, so ctest's
# closing line counts it.
run_suite() {
  local status=0
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" -j "$jobs" --output-on-failure --no-tests=error \
    -L desktop --repeat until-pass:2 || { status=1; echo "== desktop tests failed (run twice)"; }
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" -j "$jobs" --output-on-failure --no-tests=error \
    -LE desktop || { status=1; echo "== tests outside label desktop failed (run once each)"; }
  return "$status"
}

"$here/scripts/configure.sh" build
cmake --build "$here/build" -j "$jobs"
echo "== build/: $(grep -E '^VANTREL_(WERROR|BUILD_TESTS):' "$here/build/CMakeCache.txt" | tr '\n' ' ')"
"$here/scripts/configure.sh" build-asan -DVANTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$here/build-asan" -j "$jobs"

echo "== clang-tidy"
"$here/scripts/clang-tidy.sh" "$here/build"

echo "== all tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$here/build-asan"

echo "== all tests"
run_suite "$here/build"
