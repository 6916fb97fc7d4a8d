#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the program's own sources in core/,
# platform/ and wizard/ (not the generated moc files) of a built folder, and fails on any
# finding. Usage: clang-tidy.sh <build folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
sources="^$here/(core|platform|wizard)/.*\.cpp$"
if ! output="$(run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$sources" 2>&1)"; then
  # The findings without the per-file command lines, counts of suppressed warnings and colours.
  echo "$output" | sed 's/\x1b\[[0-9;]*m//g' | grep -v -E '^(clang-tidy-[0-9]+ |[0-9]+ warnings? generated)'
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: $(grep -c -E "\"file\": \"$here/(core|platform|wizard)/" \
  "$build/compile_commands.json") files, no findings"
