#!/usr/bin/env bash
# Serves the browser version (tools/build-web.sh writes it to build/web/) on 127.0.0.1.
#   tools/serve-web.sh [PORT]        (default 8080; open http://127.0.0.1:PORT/)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/web/index.html ] || { echo "serve-web: no build/web/index.html: run tools/build-web.sh first" >&2; exit 1; }
exec tools/web/serve.py --dir build/web --port "${1:-8080}"
