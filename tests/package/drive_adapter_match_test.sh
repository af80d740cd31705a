#!/usr/bin/env bash
# The udev rule's matcher: the first line of the configuration file that is not a comment names
# the adapter as VENDOR:PRODUCT; anything else matches nothing.
set -u
match=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# FILE CONTENT | VENDOR | PRODUCT | EXPECTED STATUS | CASE
cases=(
  '0403:6001|0403|6001|0|the configured adapter'
  '0403:6001|0403|6015|1|another product of the same vendor'
  '0403:6001|067b|6001|1|another vendor'
  '# FTDI\n\n   0403:6001   # the drive\n|0403|6001|0|comments, blank lines and spaces'
  '067B:2303|067b|2303|0|upper-case digits in the file'
  '067b:2303|067B|2303|0|upper-case digits from udev'
  '#0403:6001|0403|6001|1|only a comment: no adapter'
  '|0403|6001|1|an empty file'
  '0403-6001|0403|6001|1|not VENDOR:PRODUCT'
  '0403:600|0403|600|1|three digits'
  '1a86:7523\n0403:6001|0403|6001|1|only the first line counts'
)
for row in "${cases[@]}"; do
  IFS='|' read -r content vendor product expected name <<<"$row"
  printf '%b' "$content" >"$scratch/drive-adapter"
  "$match" "$vendor" "$product" "$scratch/drive-adapter" 2>"$scratch/err"
  status=$?
  if [[ $status != "$expected" ]]; then
    echo "FAIL $name: exit status $status, expected $expected"
    failures=$((failures + 1))
  fi
done

printf '0403-6001\n' >"$scratch/drive-adapter"
"$match" 0403 6001 "$scratch/drive-adapter" 2>"$scratch/err"
if ! grep -q 'is not VENDOR:PRODUCT' "$scratch/err"; then
  echo "FAIL a malformed line is not explained on stderr"
  failures=$((failures + 1))
fi

"$match" 0403 6001 "$scratch/missing" 2>/dev/null
[[ $? == 1 ]] || { echo "FAIL a missing file matched"; failures=$((failures + 1)); }
"$match" 0403 2>/dev/null
[[ $? == 2 ]] || { echo "FAIL one argument was not refused"; failures=$((failures + 1)); }

exit $((failures > 0))
