#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes of
# it with the project's .clang-format; prints the files that differ.
# Usage: tools/check/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/../.."
fmt=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ "${#bad[@]}" -ne 0 ]; then
  printf 'check_format: not formatted: %s\n' "${bad[@]}" >&2
  echo "check_format: run tools/check/check_format.sh --fix" >&2
  exit 1
fi
echo "check_format: every source is formatted"
