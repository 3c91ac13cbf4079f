#!/usr/bin/env bash
# The tree is laid out by its own .clang-format: lists every file that
# clang-format would change, and fails if there is one.
#   tools/format_check.sh        check
#   tools/format_check.sh --fix  lay the files out
set -euo pipefail
cd "$(dirname "$0")/.."
fmt="$(command -v clang-format || true)"
[ -n "$fmt" ] || { echo "clang-format is not installed (deps/setup.sh --test installs it)"; exit 1; }
mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
# One run over every file; clang-format names each file it would change.
if out="$("$fmt" --dry-run --Werror "${files[@]}" 2>&1)"; then
  echo "clang-format: ${#files[@]} files laid out"
  exit 0
fi
grep -oE '^[^:]+\.(cpp|h):' <<<"$out" | sort -u | sed 's/:$//; s/^/not laid out by .clang-format: /; s/$/ (tools\/format_check.sh --fix)/'
exit 1
