#!/usr/bin/env bash
# Makes the plant gateway ready to run and test: Debian's nodejs and npm where there are none
# (a node from elsewhere that brings its own npm is kept), then the modules its lock file pins,
# with the tests' own, in gateway/node_modules. Quick when they are there already.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]} > 0)); then bash scripts/setup.sh "${need[@]}"; fi

major=$(node -p 'process.versions.node.split(".")[0]')
if ((major < 18)); then
  echo "gateway-setup: node $(node --version) is too old; the gateway needs 18 or later" >&2
  exit 1
fi

# npm ci starts afresh every time; the lock file's digest beside the modules says whether the
# ones there are the ones it pins.
stamp=gateway/node_modules/.windrel-lock-sha256
digest=$(sha256sum gateway/package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || $(cat "$stamp") != "$digest" ]]; then
  (cd gateway && npm ci --no-audit --no-fund --ignore-scripts)
  echo "$digest" >"$stamp"
fi
