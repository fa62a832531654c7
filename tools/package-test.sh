#!/usr/bin/env bash
# Builds the .deb from a configured build folder (default build/ci), checks it as Debian would
# (lintian, errors and warnings; the manual page renders; the desktop entry and AppStream data
# validate), unpacks it into a temporary root as dpkg would install it, and runs the installed game
# from there: `dravik validate` and a headless play of the shipped script, with no path into the
# source or build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
(cd "$build" && cpack -G DEB -B "$root/out" >&2)
deb=$(ls "$root"/out/dravik_*.deb)
dpkg-deb --info "$deb" >&2
dpkg-deb --field "$deb" Depends | grep -q 'fonts-dejavu-core' ||
  { echo "package-test: the package does not depend on the texts' font" >&2; exit 1; }
# Tags at the levels "error" and "warning" fail.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >&2 ||
  { echo "package-test: lintian finds faults in $(basename "$deb")" >&2; exit 1; }
dpkg -x "$deb" "$root/fs"
for f in usr/games/dravik usr/share/games/dravik/Scenes/Main.json usr/share/applications/dravik.desktop \
         usr/share/icons/hicolor/scalable/apps/dravik.svg usr/share/metainfo/io.github.dravik.dravik.metainfo.xml \
         usr/share/man/man6/dravik.6.gz usr/share/doc/dravik/copyright usr/share/doc/dravik/changelog.gz; do
  [ -e "$root/fs/$f" ] || { echo "package-test: $f is not in the package" >&2; exit 1; }
done
# The manual page renders without a warning from groff.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/fs/usr/share/man/man6/dravik.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "package-test: the manual page: $warnings" >&2; exit 1; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/fs/usr/share/man/man6/dravik.6.gz" | grep -q 'EXIT STATUS' ||
  { echo "package-test: the manual page does not render" >&2; exit 1; }
desktop-file-validate "$root/fs/usr/share/applications/dravik.desktop"
# --no-net: CI reaches no web page; pedantic hints count as faults.
appstreamcli validate --pedantic --no-net --explain "$root/fs/usr/share/metainfo/io.github.dravik.dravik.metainfo.xml" >&2
if appstreamcli validate --pedantic --no-net "$root/fs/usr/share/metainfo/io.github.dravik.dravik.metainfo.xml" |
   grep -qE '^[EWIP]:'; then
  echo "package-test: appstreamcli finds faults in the AppStream data" >&2; exit 1
fi
# The installed copy finds its content next to itself, even when the source tree is out of reach.
game="$root/fs/usr/games/dravik"
(cd "$root" && "$game" validate)
(cd "$root" && "$game" play --headless --strict --data-dir "$root/data" --trace "$root/trace.jsonl" \
   --script "$root/fs/usr/share/games/dravik/scripts/TwoLevels.jsonl")
grep -q '"event":"WinEvent"' "$root/trace.jsonl" || { echo "package-test: the installed game did not win a level" >&2; exit 1; }
echo "package-test: $(basename "$deb") is lintian-clean, installs and plays"
