#!/bin/bash
# Runs inside the trial root, booted by systemd: looks at the kiosk service the way a technician
# would, writes what it saw to /var/tmp/kiosk-trial.txt and a picture of the screen to
# /var/tmp/kiosk.png, and powers the root off.
set -u
out=/var/tmp/kiosk-trial.txt
say() { echo "$*" >>"$out"; }
show() { systemctl show -p ActiveState,SubState,Result,NRestarts,ExecMainStatus krm-windrel-kiosk | tr '\n' ' '; }
station() { pgrep -u windrel -x windrel; }
wait_for() { # SECONDS COMMAND...
  local left=$1
  shift
  until "$@"; do
    ((left-- > 0)) || return 1
    sleep 1
  done
}
trap 'systemctl poweroff' EXIT
: >"$out"

say "enabled: $(systemctl is-enabled krm-windrel-kiosk)"
wait_for 60 station >/dev/null || { say "FAIL the station did not start: $(show)"; exit 1; }
say "started: $(show)"
sleep 8
uid=$(id -u windrel)
if runuser -u windrel -- env XDG_RUNTIME_DIR=/run/user/$uid WAYLAND_DISPLAY=wayland-0 \
  grim /tmp/kiosk.png 2>>"$out"; then
  cp /tmp/kiosk.png /var/tmp/kiosk.png
  say "picture: /var/tmp/kiosk.png"
fi

# The service's real-time limit reaches the station through its login session, and the drive
# thread takes the real-time class with it. systemd grants a limit above the one this root was
# given only with CAP_SYS_RESOURCE, which a container may lack (from its host or systemd-nspawn).
pid=$(station)
bounding=$(awk '/^CapBnd:/ { print $2 }' /proc/1/status)
if (((16#$bounding >> 24) & 1)); then
  say "limits: may be raised"
else
  say "limits: may not be raised"
fi
say "real-time limit: $(awk '/^Max realtime priority/ { print $4 }' "/proc/$pid/limits")"
say "thread classes: $(ps -L -o cls=,rtprio= -p "$pid" | sort | uniq -c | tr -s ' \n' ' ')"

first=$(station)
kill -SEGV "$first"
wait_for 30 bash -c "pgrep -u windrel -x windrel | grep -vx $first" >/dev/null ||
  { say "FAIL no new station after a crash: $(show)"; exit 1; }
say "after a crash: $(show)"

# A technician's stop and start.
systemctl stop krm-windrel-kiosk
say "after a stop: $(show)"
systemctl start krm-windrel-kiosk
wait_for 60 station >/dev/null || { say "FAIL the station did not start again: $(show)"; exit 1; }
say "started again: $(show)"

# SIGTERM ends the station as the exit password does: with 0, and the service must stay stopped.
kill -TERM "$(station)"
wait_for 30 bash -c '[ "$(systemctl show -p ActiveState --value krm-windrel-kiosk)" = inactive ]' ||
  { say "FAIL still running after the station ended with 0: $(show)"; exit 1; }
sleep 5
say "after a close: $(show)"
say "done"
