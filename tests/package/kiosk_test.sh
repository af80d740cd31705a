#!/usr/bin/env bash
# The kiosk command ends with the station's own exit status, whatever cage ends with, and tells
# when cage ended before the station could run.
set -u
kiosk=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/run"

# A cage that runs its application and, as cage 0.1.4 does, ends with 0 whatever it did.
cat >"$scratch/bin/cage" <<'CAGE'
#!/bin/sh
while [ "$1" != "--" ]; do shift; done
shift
"$@"
exit 0
CAGE
# A cage that cannot start (no screen): its application never runs.
cat >"$scratch/bin/cage-broken" <<'CAGE'
#!/bin/sh
echo "cage: no backend" >&2
exit 1
CAGE
chmod +x "$scratch/bin/cage" "$scratch/bin/cage-broken"

failures=0
check() { # NAME CAGE EXPECTED_STATUS STATION...
  local name=$1 cage=$2 expected=$3
  shift 3
  mkdir -p "$scratch/path-$cage"
  ln -sf "$scratch/bin/$cage" "$scratch/path-$cage/cage"
  PATH="$scratch/path-$cage:$PATH" XDG_RUNTIME_DIR="$scratch/run" "$kiosk" "$@" \
    >"$scratch/out" 2>"$scratch/err"
  local status=$?
  if [[ $status != "$expected" ]]; then
    echo "FAIL $name: exit status $status, expected $expected; stderr: $(cat "$scratch/err")"
    failures=$((failures + 1))
  fi
  if [[ -n $(ls -A "$scratch/run") ]]; then
    echo "FAIL $name: left $(ls -A "$scratch/run") in the runtime folder"
    failures=$((failures + 1))
    rm -f "$scratch/run"/*
  fi
}

check "closed with the exit password" cage 0 sh -c 'exit 0'
check "ended with a failure" cage 3 sh -c 'exit 3'
check "killed by a signal" cage 139 sh -c 'kill -SEGV $$'
check "arguments reach the station" cage 0 sh -c '[ "$1" = "a b" ]' station "a b"
check "cage could not start" cage-broken 1 sh -c 'exit 0'
if ! grep -q "without the station's exit status" "$scratch/err"; then
  echo "FAIL cage could not start: no reason on stderr"
  failures=$((failures + 1))
fi
check "no station named" cage 2

exit $((failures > 0))
