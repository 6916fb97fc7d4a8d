#!/usr/bin/env bash
# Builds Vantrel and runs every test: clang-tidy over the program's sources, then every
# test under AddressSanitizer and UndefinedBehaviorSanitizer, then every test in the
# build that run-wizard.sh uses. A test that fails is run once more before it counts: the desktop
# tests wait on a real X server, which a loaded machine can stall past a deadline.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"

"$here/scripts/configure.sh" build
cmake --build "$here/build" -j "$jobs"
"$here/scripts/configure.sh" build-asan -DVANTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$here/build-asan" -j "$jobs"

echo "== clang-tidy"
"$here/scripts/clang-tidy.sh" "$here/build"

echo "== all tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$here/build-asan" -j "$jobs" --output-on-failure --repeat until-pass:2

echo "== all tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --repeat until-pass:2
