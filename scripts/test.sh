#!/usr/bin/env bash
# Builds the station and runs every test, then builds the tests again with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs the unit and e2e tests under them, and builds the tests
# labelled `threads` with ThreadSanitizer and runs them, failing on any report.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build (default preset)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
echo "== tests (all labels)"
ctest --preset default -j "$jobs"

echo "== build (asan preset)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer (unit, e2e)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset asan -j "$jobs"

echo "== build (tsan preset, tests labelled threads)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target windrel_threads_tests
echo "== tests under ThreadSanitizer (threads)"
ctest --preset tsan -j "$jobs"
