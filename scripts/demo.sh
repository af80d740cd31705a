#!/usr/bin/env bash
# Starts the drive simulator on a pseudo-terminal and shows how to talk to it.
# With a real drive attached, skip this and point the station at it: WINDREL_COM1=/dev/ttyUSB0
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target windrel-drive-sim windrelctl >/dev/null

link="${WINDREL_SIM_LINK:-${XDG_RUNTIME_DIR:-/tmp}/windrel-drive}"
cat <<MSG
The drive simulator answers at address 1.1 on ${link}. In another terminal:

  build/tools/windrelctl param read 71.65 --port ${link}
  build/tools/windrelctl param write 01.23 +1 --port ${link}
  build/tools/windrelctl param read 01.23 --port ${link}

Stop the simulator with Ctrl+C.
MSG
exec build/sim/windrel-drive-sim --link "$link" "$@"
