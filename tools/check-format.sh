#!/usr/bin/env bash
# Checks that every C++ file of the tree is as clang-format 14 writes it (the version is pinned:
# another version formats some constructs differently). With --fix, formats them in place.
#   tools/check-format.sh          list the files that differ; exit 1 if any
#   tools/check-format.sh --fix    format them
set -euo pipefail
cd "$(dirname "$0")/.."
tool=clang-format-14
command -v "$tool" >/dev/null || { echo "check-format: $tool is not installed (tools/install-deps.sh)" >&2; exit 1; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" -i
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$tool" "$f" | cmp -s - "$f" || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} files not as $tool writes them:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "check-format: run tools/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as $tool writes them"
