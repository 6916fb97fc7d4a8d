#!/usr/bin/env bash
# Configures a build folder of the checkout with the one configuration that run-wizard.sh
# and run-tests.sh share (so neither rebuilds what the other built), plus any further
# cmake options. Usage: configure.sh <folder> [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="$1"
shift
cmake -S "$here" -B "$here/$folder" -G Ninja -DVANTREL_WERROR=ON "$@" >/dev/null
