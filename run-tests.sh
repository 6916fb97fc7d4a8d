#!/usr/bin/env bash
# Builds Vantrel and runs every test: the full build, then the request core and the
# platform layer once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"

cmake -S "$here" -B "$here/build" -G Ninja -DVANTREL_WERROR=ON >/dev/null
cmake --build "$here/build" -j "$jobs"

cmake -S "$here" -B "$here/build-asan" -G Ninja -DVANTREL_WERROR=ON -DVANTREL_SANITIZE=ON \
      -DVANTREL_BUILD_WIZARD=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$here/build-asan" -j "$jobs"

echo "== core and platform under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$here/build-asan" -j "$jobs" --output-on-failure

echo "== all tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$here/build" -j "$jobs" --output-on-failure
