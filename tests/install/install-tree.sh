#!/usr/bin/env bash
# `cmake --install` of a build into a temporary prefix, then the installed game on its own: it finds
# its content beside the executable (share/games/dravik), validates it and plays the shipped script.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
game="$prefix/games/dravik"
out=$(cd "$prefix" && "$game" validate)
[ "$out" = "$prefix/share/games/dravik: no problems" ] || { echo "install-tree: validate said: $out" >&2; exit 1; }
(cd "$prefix" && "$game" play --headless --strict --data-dir "$prefix/data" --trace "$prefix/trace.jsonl" \
   --script "$prefix/share/games/dravik/scripts/TwoLevels.jsonl")
grep -q '"event":"WinEvent"' "$prefix/trace.jsonl" || { echo "install-tree: no level was won" >&2; exit 1; }
for f in share/applications/dravik.desktop share/icons/hicolor/scalable/apps/dravik.svg \
         share/metainfo/io.github.dravik.dravik.metainfo.xml share/doc/dravik/copyright \
         share/doc/dravik/changelog.gz share/man/man6/dravik.6.gz; do
  [ -e "$prefix/$f" ] || { echo "install-tree: $f is not installed" >&2; exit 1; }
done
