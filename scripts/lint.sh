#!/usr/bin/env bash
# Checks the tracked C++ sources: their layout against .clang-format, and their names against the
# naming rule of .clang-tidy, using the default build's compile commands (run
# `cmake --preset default` first). Exits non-zero and lists what is off.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}
tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy)}
jobs=${LINT_JOBS:-$(nproc)}
commands=build/compile_commands.json

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== format ($format, ${#sources[@]} files)"
"$format" --dry-run --Werror "${sources[@]}"

if [[ ! -f $commands ]]; then
  echo "lint: $commands is missing; run 'cmake --preset default' first" >&2
  exit 2
fi
# Headers are checked through the sources that include them; only files the build compiles have
# compile commands. The tests keep GoogleTest's fixture style (protected members without a
# suffix, fakes that mirror the names of what they fake), so the rule covers the product.
mapfile -t units < <(git ls-files '*.cpp' | grep -v '^tests/' | while read -r file; do
  grep -q "\"file\": \"$PWD/$file\"" "$commands" && echo "$file"
done)
echo "== names ($tidy, ${#units[@]} files)"
printf '%s\n' "${units[@]}" | xargs -P "$jobs" -n 4 "$tidy" -p build --quiet 2>/dev/null
echo "lint: clean"
