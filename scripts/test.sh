#!/usr/bin/env bash
# Builds the station, checks the sources' layout and names (scripts/lint.sh) and runs every
# test, the plant gateway's too (node --test); then builds the tests and the fuzz targets once
# more, with clang, AddressSanitizer and UndefinedBehaviorSanitizer, runs the unit and e2e tests
# under them and each fuzz target for a short while; builds the tests labelled `threads` (and
# only what they need) with ThreadSanitizer and runs them, failing on any report; and last
# builds the Debian packages and checks them. Each stage's header tells the time since the start.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
at() { echo "$((SECONDS / 60)) min $((SECONDS % 60)) s"; }
stages=()
stage() {
  stages+=("$(at): $*")
  echo "== $* (at $(at))"
}
# The timeline again at the end, pass or fail: a CI log that keeps only its tail still shows
# where the time went.
timeline() {
  local rc=$?
  echo "== timeline (exit $rc)"
  printf '   %s\n' "${stages[@]}" "$(at): end"
}
trap timeline EXIT

stage "build (default preset)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
stage "lint (layout and names)"
bash scripts/lint.sh
stage "tests (all labels)"
ctest --preset default -j "$jobs"
stage "plant gateway tests (node --test, against mosquitto)"
bash scripts/gateway-setup.sh
# The one test that runs the real station on the simulator finds them in this build.
WINDREL_BUILD_DIR="$PWD/build" bash -c 'cd gateway && node --test test/*.test.js'

# One clang build serves the sanitizers' test run and the fuzz targets: the libraries under both
# carry the fuzzer's coverage, which the tests do not mind.
stage "build (asan preset: tests and fuzz targets)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer (unit, e2e)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset asan -j "$jobs"

stage "fuzz targets, ${FUZZ_SECONDS:-20} s each"
# New inputs go to a scratch corpus, so that the seeds in the repository stay as committed; a
# crash leaves its input in build-asan/fuzz/artifacts/ and fails the script.
fuzz=build-asan/fuzz
mkdir -p "$fuzz/artifacts"
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  scratch=$fuzz/corpus/$target
  mkdir -p "$scratch"
  log=$fuzz/$target.log
  if ! "$fuzz/$target" "$scratch" "$seeds" -max_total_time="${FUZZ_SECONDS:-20}" \
    -artifact_prefix="$fuzz/artifacts/$target-" -print_final_stats=1 >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz target $target failed; the input that did it is in $fuzz/artifacts/"
    exit 1
  fi
  echo "-- $target: $(grep -E '^stat::number_of_executed_units' "$log" | grep -oE '[0-9]+$') inputs"
done

stage "build (tsan preset, tests labelled threads)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
stage "tests under ThreadSanitizer (threads)"
ctest --preset tsan -j "$jobs"

stage "Debian package (Release build) and its checks"
bash scripts/package.sh >build/package.log 2>&1 || { tail -n 40 build/package.log; exit 1; }
bash scripts/package-check.sh
stage "done"
