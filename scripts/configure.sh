#!/usr/bin/env bash
# Configures a build folder of the checkout with Ninja, in one of two ways:
#   configure.sh <folder> [cmake options...]
#       the developers' and CI's build (run-tests.sh, the benchmarks): the program, the tests
#       and the benchmarks; warnings are errors when CI=true (as CI runs it), so that no
#       warning lands, and stay warnings elsewhere;
#   configure.sh --program <folder>
#       the users' build (run-wizard.sh): the program alone, which needs neither GoogleTest
#       nor Qt Test, with warnings left as warnings (a newer compiler's new warnings must not
#       stop it). A folder that run-tests.sh configured keeps its tests: outside CI it builds
#       the same program with the same flags, so switching between the two commands rebuilds
#       nothing (with CI=true the switch turns -Werror off, and the program is built again).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "$1" = "--program" ]; then
  folder="$2"
  options=(-DVANTREL_WERROR=OFF)
  if [ ! -f "$here/$folder/CMakeCache.txt" ]; then
    options+=(-DVANTREL_BUILD_TESTS=OFF)
  fi
  cmake -S "$here" -B "$here/$folder" -G Ninja "${options[@]}" >/dev/null
  exit 0
fi
folder="$1"
shift
werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
fi
cmake -S "$here" -B "$here/$folder" -G Ninja -DVANTREL_WERROR="$werror" -DVANTREL_BUILD_TESTS=ON \
  "$@" >/dev/null
