#!/usr/bin/env bash
# The reliability harness on the sanitizer build (clang, AddressSanitizer with LeakSanitizer, UBSan;
# build/fuzz): every reader fuzzed, chaos play over many seeds, damaged inputs (tools/damage.py) and
# a soak of level after level.
# The store's crash-safety sweep runs with the unit tests (PrefsCrashSafety).
#   tools/reliability.sh --short   a few minutes in all (CI)
#   tools/reliability.sh --long    the long runs: 10 min per fuzz target, 500 chaos sessions, 3000 levels
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:---short}"
case "$mode" in
  --short) fuzz=(--short); chaos=(--sessions 4 --chaos-seconds 60); levels=30 ;;
  --long) fuzz=(--time 600); chaos=(--sessions 500); levels=3000 ;;
  *) echo "reliability.sh: --short or --long" >&2; exit 2 ;;
esac
status=0
tools/fuzz.sh "${fuzz[@]}" || status=1
tools/chaos.py --binary build/fuzz/src/dravik "${chaos[@]}" || status=1
tools/damage.py --binary build/fuzz/src/dravik || status=1
tools/soak.py --binary build/fuzz/src/dravik --levels "$levels" || status=1
exit $status
