#!/usr/bin/env bash
# Runs the operator station on the drive simulator, on a settings store, coil folder and
# production journal of its own (build/demo), never the machine's. Closing the station stops the simulator.
#   scripts/demo.sh                           window on this display
#   WINDREL_COM1=/dev/ttyUSB0 scripts/demo.sh  the same station on a real drive, no simulator
# Without a display the station runs on a virtual one and only shows itself: a picture of its
# window is saved, and one of the drive link's line while the simulator's adapter is pulled (its
# control command "vanish"). The station never presses its own buttons.
#   scripts/demo.sh --atspi                   without a display, a coil (DEMO_COIL, Solenoid
#                                             unless set) is wound from outside, through the
#                                             accessibility bus (AT-SPI), each control found by
#                                             its name; fails when it is not counted. The
#                                             Production and Trends views are pictured too
#   scripts/demo.sh --plant                   also starts a mosquitto on loopback and the plant
#                                             gateway, points the demo station at them and prints
#                                             the OPC UA endpoint (with --atspi or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

atspi=""
plant=""
for arg in "$@"; do
  case $arg in
    --atspi) atspi=1 ;;
    --plant) plant=1 ;;
    *) echo "usage: scripts/demo.sh [--atspi] [--plant]" >&2; exit 2 ;;
  esac
done

if [[ -n "$atspi" ]]; then
  bash scripts/setup.sh python3-pyatspi at-spi2-core dbus
else
  bash scripts/setup.sh
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target windrel windrel-drive-sim windrelctl >/dev/null

demo="$root/build/demo"
mkdir -p "$demo/coils"
export WINDREL_REGISTRY="$demo/registry.db"
# The coils the demo station winds, and its events, go into a journal of its own.
export WINDREL_JOURNAL="$demo/journal.db"
ctl="$root/build/tools/windrelctl"

seed_store() {
  bash "$root/scripts/demo/seed_store.sh" "$ctl" "$demo/coils/" "$demo/associations.dat"
  for csv in scripts/demo/*.csv; do
    local name
    name="$(basename "$csv" .csv)"
    "$ctl" recipe from-csv "$csv" "$demo/coils/$name.krm"
  done
  echo "demo: settings and sample coils in $demo"
}
[[ -e "$WINDREL_REGISTRY" ]] || seed_store

sim_pid=""
control=""
broker_pid=""
gateway_pid=""
stop_simulator() {
  for pid in "$gateway_pid" "$broker_pid" "$sim_pid"; do
    if [[ -n "$pid" ]]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  [[ -n "$control" ]] && rm -f "$control"
  return 0
}
trap stop_simulator EXIT

if [[ -n "$plant" ]]; then
  bash scripts/gateway-setup.sh
  plantdir="$demo/plant"
  mkdir -p "$plantdir"
  free_port() { node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'; }
  broker_port=$(free_port)
  cat >"$plantdir/mosquitto.conf" <<CONF
user $(id -un)
persistence false
log_dest file $plantdir/broker.log
listener $broker_port 127.0.0.1
allow_anonymous true
CONF
  mosquitto -c "$plantdir/mosquitto.conf" &
  broker_pid=$!
  opcua_port=4840
  node -e 'require("net").createServer().once("error",()=>process.exit(1)).listen(4840,"127.0.0.1",function(){this.close()})' ||
    opcua_port=$(free_port)
  cat >"$plantdir/gateway.json" <<CONF
{"broker": "mqtt://127.0.0.1:$broker_port", "host": "127.0.0.1", "port": $opcua_port,
 "pkiFolder": "$plantdir/pki"}
CONF
  node gateway/bin/windrel-gateway.js --config "$plantdir/gateway.json" 2>"$plantdir/gateway.log" &
  gateway_pid=$!
  for _ in $(seq 150); do grep -q ': ready$' "$plantdir/gateway.log" && break; sleep 0.2; done
  grep -q ': ready$' "$plantdir/gateway.log" ||
    { cat "$plantdir/gateway.log"; echo "demo: the plant gateway did not start"; exit 1; }
  # The demo store only: the machine's own station is never pointed at the demo's broker.
  "$ctl" settings set PlantBroker "mqtt://127.0.0.1:$broker_port" >/dev/null
  "$ctl" settings set PlantStationId demo-station >/dev/null
  "$ctl" settings set PlantManufacturer "KRM" >/dev/null
  "$ctl" settings set PlantSerialNumber "DEMO-0001" >/dev/null
  "$ctl" settings set PlantModel "Windrel demo" >/dev/null
  "$ctl" settings set PlantLocation "build/demo" >/dev/null
  echo "demo: mosquitto on mqtt://127.0.0.1:$broker_port; the plant gateway's OPC UA endpoint:"
  echo "demo:   opc.tcp://127.0.0.1:$opcua_port   (node gateway/tools/browse.js opc.tcp://127.0.0.1:$opcua_port)"
  echo "demo: the gateway's log: $plantdir/gateway.log"
else
  # A broker of an earlier --plant run is gone: the demo station does not look for it.
  "$ctl" settings set PlantBroker "" >/dev/null
fi

if [[ -z "${WINDREL_COM1:-}" ]]; then
  link="$demo/drive"
  rm -f "$link"
  # The simulator's control channel: commands written to this pipe reach it.
  control="$demo/drive-control"
  rm -f "$control"
  mkfifo "$control"
  exec 3<>"$control"
  "$root/build/sim/windrel-drive-sim" --link "$link" --registry "$WINDREL_REGISTRY" \
    --time-scale 0.2 --trace "$demo/drive-trace.jsonl" <&3 >"$demo/simulator.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [[ -e "$link" ]] && break; sleep 0.1; done
  [[ -e "$link" ]] || { echo "demo: the drive simulator did not start (see $demo/simulator.log)"; exit 1; }
  export WINDREL_COM1="$link"
  echo "demo: drive simulator on $link (trace in $demo/drive-trace.jsonl)"
else
  echo "demo: the station talks to the drive at $WINDREL_COM1"
fi

cd "$demo"  # a debug log, when switched on, is written here
if [[ -n "$atspi" ]]; then
  shot="$demo/windrel-atspi.png"
  rm -f "$shot" "$demo/windrel-production.png" "$demo/windrel-trends.png" \
    "$demo/windrel-trends-coil.png"
  coil="${DEMO_COIL:-Solenoid}"
  # A session bus of its own with the accessibility bus on it; Qt then serves its widgets there.
  xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately & bus=$!
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" & station=$!
    status=0
    /usr/bin/python3 "$2" "$3" "$5" "$6" "$7" || status=$?
    import -window root "$4"
    kill -TERM "$station"
    wait "$station"
    kill "$bus" 2>/dev/null
    exit "$status"' demo "$root/build/app/windrel" "$root/scripts/demo/wind_by_atspi.py" \
    "$coil" "$shot" "$demo/windrel-production.png" "$demo/windrel-trends.png" \
    "$demo/windrel-trends-coil.png"
  echo "demo: the coil was wound through the accessibility bus; the window afterwards: $shot"
  echo "demo: the Production view with the coils the station wound: $demo/windrel-production.png"
  echo "demo: the Trends view live while the coil wound: $demo/windrel-trends.png"
  echo "demo: the Trends view of the coil wound: $demo/windrel-trends-coil.png"
elif [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  shot="$demo/windrel.png"
  pulled="$demo/windrel-link-pulled.png"
  rm -f "$shot" "$pulled"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & station=$!
    sleep "${WINDREL_DEMO_SECONDS:-8}"
    import -window root "$2"
    if [[ -n "$4" ]]; then
      echo "vanish 6000" >"$4"
      sleep 2.5
      import -window root "$3"
    fi
    kill -TERM "$station"
    wait "$station"' demo "$root/build/app/windrel" "$shot" "$pulled" "$control"
  echo "demo: no display here, so the station ran on a virtual one (scripts/demo.sh --atspi winds a coil)"
  echo "demo: its window: $shot"
  [[ -e "$pulled" ]] && echo "demo: the drive link with the adapter pulled: $pulled"
else
  "$root/build/app/windrel"
fi

if [[ -n "$plant" ]]; then
  echo "demo: the station as the plant's OPC UA clients see it now:"
  node "$root/gateway/tools/browse.js" "opc.tcp://127.0.0.1:$opcua_port" 2>&1 | grep -v 'NODE-OPCUA-W27\|security-revert' || true
fi
