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

# A stop of the service: the login session holds cage and the station, so systemd's SIGTERM
# reaches only the kiosk command. The station must be asked to end (it closes its journal) and
# the kiosk must end with 0, or a stopped kiosk would read as a failed one.
PATH="$scratch/path-cage:$PATH" XDG_RUNTIME_DIR="$scratch/run" "$kiosk" \
  sh -c 'trap "touch \"\$0.asked\"; exit 0" TERM; echo $$ >"$0"; while :; do sleep 0.1; done' \
  "$scratch/station" 2>"$scratch/err" &
kiosk_pid=$!
for _ in $(seq 100); do [[ -s $scratch/station ]] && break; sleep 0.1; done
kill -TERM "$kiosk_pid"
for _ in $(seq 100); do kill -0 "$kiosk_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$kiosk_pid" 2>/dev/null; then
  echo "FAIL stopped: the kiosk still runs 10 s after SIGTERM"
  failures=$((failures + 1))
  kill -KILL "$kiosk_pid" "$(cat "$scratch/station")" 2>/dev/null
fi
wait "$kiosk_pid"
status=$?
if [[ $status != 0 ]]; then
  echo "FAIL stopped: exit status $status, expected 0; stderr: $(cat "$scratch/err")"
  failures=$((failures + 1))
fi
if [[ ! -e $scratch/station.asked ]]; then
  echo "FAIL stopped: the station was not asked to end"
  failures=$((failures + 1))
fi
if [[ -n $(ls -A "$scratch/run") ]]; then
  echo "FAIL stopped: left $(ls -A "$scratch/run") in the runtime folder"
  failures=$((failures + 1))
fi

exit $((failures > 0))
