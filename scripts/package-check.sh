#!/usr/bin/env bash
# Checks the built package without touching this machine's own packages or files: lintian, the
# file list, the kiosk service and the udev rule, and (as root) an install, upgrade, remove and
# purge with apt in a throw-away Debian 12 root, which is then booted with the kiosk enabled.
#
# The gateway's package beside it gets the same lintian and file list checks, its service is
# verified, and the throw-away root installs and starts it too.
#
#   scripts/package-check.sh [build/package/krm-windrel_VERSION_ARCH.deb [GATEWAY_DEB]]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh lintian debootstrap udev systemd systemd-container
bash scripts/gateway-setup.sh

debs=(build/package/krm-windrel_*.deb)
deb=${1:-${debs[0]}}
[[ -f $deb ]] || { echo "package-check: no package at $deb; run scripts/package.sh" >&2; exit 2; }
gateway_debs=(build/package/krm-windrel-gateway_*.deb)
gateway_deb=${2:-${gateway_debs[0]}}
[[ -f $gateway_deb ]] ||
  { echo "package-check: no gateway package at $gateway_deb; run scripts/package.sh" >&2; exit 2; }
work=build/package/check
rm -rf "$work"
mkdir -p "$work"

echo "== lintian"
# Errors and warnings fail (lintian prints them); its info notes are explained in the README.
lintian --fail-on error,warning "$deb" "$gateway_deb"

echo "== files"
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' |
  LC_ALL=C sort >"$work/files.txt"
if ! diff -u tests/package/files.txt "$work/files.txt"; then
  echo "package-check: the package's files differ from tests/package/files.txt (- expected, + found)" >&2
  exit 1
fi

# The gateway's, without the Node.js modules' own files: those are checked against the lock file.
modules=/usr/share/krm-windrel-gateway/node_modules
dpkg-deb --contents "$gateway_deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' |
  grep -v "^$modules/" | LC_ALL=C sort >"$work/gateway-files.txt"
if ! diff -u tests/package/gateway-files.txt "$work/gateway-files.txt"; then
  echo "package-check: the gateway package's files differ from tests/package/gateway-files.txt" >&2
  exit 1
fi
dpkg-deb --extract "$gateway_deb" "$work/gateway-root"
# The modules at the top of node_modules are exactly the lock file's, without the tests' own.
expected=$(node -e '
  const lock = require(process.argv[1]);
  for (const [p, v] of Object.entries(lock.packages)) {
    if (/^node_modules\/(@[^/]+\/)?[^/]+$/.test(p) && !v.dev) console.log(p);
  }
' "$PWD/gateway/package-lock.json" | LC_ALL=C sort)
found=$(cd "$work/gateway-root/usr/share/krm-windrel-gateway" &&
  find node_modules -mindepth 1 -maxdepth 2 -type d \( -path 'node_modules/@*/*' -o \
    \( -path 'node_modules/*' -not -path 'node_modules/@*' -not -path 'node_modules/*/*' \) \) \
    -not -name '.bin' | LC_ALL=C sort)
if ! diff -u <(echo "$expected") <(echo "$found") >"$work/gateway-modules.diff"; then
  echo "package-check: the gateway's modules differ from its lock file's (- lock, + package):" >&2
  head -n 40 "$work/gateway-modules.diff" >&2
  exit 1
fi

dpkg-deb --extract "$deb" "$work/root"

echo "== kiosk service"
# Beside the system's own units (the targets it names), as systemd would load it; any message
# about it, even one systemd would only log, fails the check.
cp -rn /lib/systemd/system/. "$work/root/lib/systemd/system/"
if ! out=$(systemd-analyze verify --man=no --root="$work/root" krm-windrel-kiosk.service 2>&1) ||
  [[ -n $out ]]; then
  echo "$out" >&2
  echo "package-check: systemd-analyze verify found fault with the kiosk service" >&2
  exit 1
fi

echo "== gateway service"
cp -rn /lib/systemd/system/. "$work/gateway-root/lib/systemd/system/"
if ! out=$(systemd-analyze verify --man=no --root="$work/gateway-root" krm-windrel-gateway.service 2>&1) ||
  [[ -n $out ]]; then
  echo "$out" >&2
  echo "package-check: systemd-analyze verify found fault with the gateway service" >&2
  exit 1
fi

echo "== udev rule"
bash scripts/package-udev-check.sh "$work/root/lib/udev/rules.d/61-krm-windrel.rules"

echo "== install, upgrade, remove and purge in a throw-away Debian 12 root"
if [[ $(id -u) -ne 0 ]]; then
  echo "package-check: skipped (needs root for debootstrap and chroot)"
  exit 0
fi
# A mount namespace of its own, so that the root's /proc is gone with the check.
unshare --mount --propagation private bash scripts/package-root-check.sh "$work/debian12" "$deb" \
  "$gateway_deb"

echo "== the kiosk service under systemd, in the same root booted as a container"
if systemd-nspawn -D "$work/debian12" --register=no --keep-unit -q true >/dev/null 2>&1; then
  bash scripts/kiosk-trial.sh "$work/debian12" "$deb" build/package/kiosk.png
else
  echo "package-check: skipped (systemd-nspawn cannot start a container here)"
fi
# Nearly 1 GB; its logs stay beside it.
rm -rf "$work/debian12"
echo "package-check: clean"
