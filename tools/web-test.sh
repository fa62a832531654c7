#!/usr/bin/env bash
# The browser build's own test: builds it (tools/build-web.sh), serves it on 127.0.0.1 and plays it
# in Debian's headless Chromium (driven by puppeteer-core from npm, which downloads no browser).
# The native build (default build/ci) draws the reference picture. Results go to build/web-test/.
# With --all-levels it then plays every shipped level by touch in a phone-sized page, on the page's
# test-only fast clock (tools/web/play-levels.mjs; pictures and figures in build/web-levels/).
#   tools/web-test.sh [--all-levels] [NATIVE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
all_levels=0
if [ "${1:-}" = --all-levels ]; then
  all_levels=1
  shift
fi
native=${1:-build/ci}
[ -x "$native/src/dravik" ] || { echo "web-test: no $native/src/dravik: build the native game first" >&2; exit 1; }
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
missing=()
for p in chromium python3-pil; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
tools/build-web.sh

# puppeteer-core at the version and hashes of tools/web/package-lock.json.
tools_dir=build/web-tools
if ! cmp -s tools/web/package-lock.json "$tools_dir/package-lock.json" 2>/dev/null || [ ! -d "$tools_dir/node_modules" ]; then
  rm -rf "$tools_dir"
  mkdir -p "$tools_dir"
  cp tools/web/package.json tools/web/package-lock.json "$tools_dir/"
  (cd "$tools_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
fi

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
tools/web/serve.py --dir build/web --port "$port" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done
rm -rf build/web-test
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy node tools/web/web-test.mjs --url "http://127.0.0.1:$port/" \
  --dravik "$native/src/dravik" --out build/web-test --modules "$tools_dir/node_modules"
if [ "$all_levels" -eq 1 ]; then
  rm -rf build/web-levels
  node tools/web/play-levels.mjs --url "http://127.0.0.1:$port/" --content content --out build/web-levels \
    --modules "$tools_dir/node_modules" --fast "${DRAVIK_WEB_FAST:-32}" --dravik "$native/src/dravik"
fi
