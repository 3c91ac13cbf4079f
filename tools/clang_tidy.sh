#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over our own .cpp files, compiled as the build
# compiles them (its compile_commands.json). A file is checked again only
# when it, any of our headers, its compile command, .clang-tidy or
# clang-tidy itself has changed since it last passed.
#   tools/clang_tidy.sh [BUILD_DIR] [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
jobs="${2:-$(nproc)}"
tidy="$(command -v clang-tidy || true)"
[ -n "$tidy" ] || { echo "clang-tidy is not installed (deps/setup.sh --test installs it)"; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build first"; exit 1; }
cache="$build/clang-tidy-passed"
mkdir -p "$cache"

# What every file's result depends on besides itself.
common="$( { "$tidy" --version; cat "$root/.clang-tidy"; cd "$root" && git ls-files -z '*.h' | xargs -0 cat; } | sha1sum | cut -c1-40)"

# Our .cpp files and their commands; generated files (resources, moc) are not ours.
mapfile -t entries < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, os, sys
root = sys.argv[2] + "/"
seen = set()
for e in json.load(open(sys.argv[1])):
    f = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if not f.startswith(root) or "/build" in f[len(root) - 1:] or f in seen:
        continue
    seen.add(f)
    print(f + "\t" + e.get("command", " ".join(e.get("arguments", []))))
PY
)

todo=()
for entry in "${entries[@]}"; do
  file="${entry%%$'\t'*}"
  key="$( { echo "$common"; echo "${entry#*$'\t'}"; cat "$file"; } | sha1sum | cut -c1-40)"
  [ -e "$cache/$key" ] || todo+=("$file $key")
done
echo "clang-tidy: ${#todo[@]} of ${#entries[@]} files to check"
[ ${#todo[@]} -eq 0 ] && exit 0

check() {
  local file="$1" key="$2" out
  # GCC's own warning flags in the commands mean nothing to clang.
  if out="$("$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option "$file" 2>&1)"; then
    touch "$cache/$key"
  else
    grep -v '^[0-9]* warnings\? generated\.$' <<<"$out" || true
    return 1
  fi
}
export -f check
export tidy build cache
printf '%s\n' "${todo[@]}" | xargs -P "$jobs" -L 1 bash -c 'check $0 $1'
