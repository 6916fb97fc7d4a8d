#!/usr/bin/env bash
# Configures a build folder of the checkout with Ninja, in one of two ways:
#   configure.sh <folder> [cmake options...]
#       the developers' and CI's build (run-tests.sh, the benchmarks): the program, the tests
#       and the benchmarks, with warnings as errors;
#   configure.sh --program <folder>
#       the users' build (run-wizard.sh): the program alone, which needs neither GoogleTest
#       nor Qt Test, with warnings left as warnings (a newer compiler's new warnings must not
#       stop it). A folder configured already is left as it is: after run-tests.sh it holds
#       the tests' configuration, which builds the same program, and configuring it back and
#       forth would rebuild everything at each switch.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "$1" = "--program" ]; then
  folder="$2"
  if [ ! -f "$here/$folder/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$here/$folder" -G Ninja -DVANTREL_BUILD_TESTS=OFF >/dev/null
  fi
  exit 0
fi
folder="$1"
shift
cmake -S "$here" -B "$here/$folder" -G Ninja -DVANTREL_WERROR=ON -DVANTREL_BUILD_TESTS=ON "$@" \
  >/dev/null
