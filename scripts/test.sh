#!/usr/bin/env bash
# Builds the station, checks the sources' layout and names (scripts/lint.sh) and runs every
# test, then builds the tests again with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs the unit and e2e tests under them, builds the tests
# labelled `threads` with ThreadSanitizer and runs them, failing on any report, runs each fuzz
# target for a short while, and last builds the Debian package and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build (default preset)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
echo "== lint (layout and names)"
bash scripts/lint.sh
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

echo "== build (fuzz preset)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "== fuzz targets, ${FUZZ_SECONDS:-20} s each"
# New inputs go to a scratch corpus, so that the seeds in the repository stay as committed; a
# crash leaves its input in build-fuzz/artifacts/ and fails the script.
mkdir -p build-fuzz/artifacts
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  scratch=build-fuzz/corpus/$target
  mkdir -p "$scratch"
  log=build-fuzz/$target.log
  if ! "build-fuzz/fuzz/$target" "$scratch" "$seeds" -max_total_time="${FUZZ_SECONDS:-20}" \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz target $target failed; the input that did it is in build-fuzz/artifacts/"
    exit 1
  fi
  echo "-- $target: $(grep -E '^stat::number_of_executed_units' "$log" | grep -oE '[0-9]+$') inputs"
done

echo "== Debian package (Release build) and its checks"
bash scripts/package.sh >build/package.log 2>&1 || { tail -n 40 build/package.log; exit 1; }
bash scripts/package-check.sh
