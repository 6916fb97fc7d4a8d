#!/usr/bin/env bash
# Builds Vantrel and starts the wizard in the current folder, where it keeps its files
# ("SSLStoreDefault.txt", "AppLog.txt") and, by default, writes the request.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/configure.sh" --program build
cmake --build "$here/build" -j "$(nproc)" --target Vantrel
exec "$here/build/wizard/Vantrel"
