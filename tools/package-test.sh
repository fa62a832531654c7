#!/usr/bin/env bash
# Builds the .deb from a configured build folder (default build/ci), unpacks it into a temporary
# root as dpkg would install it, and runs the installed game from there: `dravik validate` and a
# headless play of the shipped script, with no path into the source or build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
(cd "$build" && cpack -G DEB -B "$root/out" >&2)
deb=$(ls "$root"/out/dravik_*.deb)
dpkg-deb --info "$deb" >&2
dpkg -x "$deb" "$root/fs"
for f in usr/bin/dravik usr/share/dravik/Scenes/Main.json usr/share/applications/dravik.desktop \
         usr/share/icons/hicolor/scalable/apps/dravik.svg usr/share/metainfo/io.github.dravik.Dravik.metainfo.xml \
         usr/share/doc/dravik/copyright; do
  [ -e "$root/fs/$f" ] || { echo "package-test: $f is not in the package" >&2; exit 1; }
done
# The installed copy finds its content next to itself, even when the source tree is out of reach.
game="$root/fs/usr/bin/dravik"
(cd "$root" && "$game" validate)
(cd "$root" && "$game" play --headless --strict --data-dir "$root/data" --trace "$root/trace.jsonl" \
   --script "$root/fs/usr/share/dravik/scripts/TwoLevels.jsonl")
grep -q '"event":"WinEvent"' "$root/trace.jsonl" || { echo "package-test: the installed game did not win a level" >&2; exit 1; }
echo "package-test: $(basename "$deb") installs and plays"
