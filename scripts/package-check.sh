#!/usr/bin/env bash
# Checks the built package without touching this machine's own packages or files: lintian, the
# file list, the kiosk service and the udev rule, and (as root) an install, upgrade, remove and
# purge with apt in a throw-away Debian 12 root, which is then booted with the kiosk enabled.
#
#   scripts/package-check.sh [build/package/krm-windrel_VERSION_ARCH.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh lintian debootstrap udev systemd systemd-container

debs=(build/package/krm-windrel_*.deb)
deb=${1:-${debs[0]}}
[[ -f $deb ]] || { echo "package-check: no package at $deb; run scripts/package.sh" >&2; exit 2; }
work=build/package/check
rm -rf "$work"
mkdir -p "$work"

echo "== lintian"
# Errors and warnings fail (lintian prints them); its info notes are explained in the README.
lintian --fail-on error,warning "$deb"

echo "== files"
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' |
  LC_ALL=C sort >"$work/files.txt"
if ! diff -u tests/package/files.txt "$work/files.txt"; then
  echo "package-check: the package's files differ from tests/package/files.txt (- expected, + found)" >&2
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

echo "== udev rule"
bash scripts/package-udev-check.sh "$work/root/lib/udev/rules.d/61-krm-windrel.rules"

echo "== install, upgrade, remove and purge in a throw-away Debian 12 root"
if [[ $(id -u) -ne 0 ]]; then
  echo "package-check: skipped (needs root for debootstrap and chroot)"
  exit 0
fi
# A mount namespace of its own, so that the root's /proc is gone with the check.
unshare --mount --propagation private bash scripts/package-root-check.sh "$work/debian12" "$deb"

echo "== the kiosk service under systemd, in the same root booted as a container"
if systemd-nspawn -D "$work/debian12" --register=no --keep-unit -q true >/dev/null 2>&1; then
  bash scripts/kiosk-trial.sh "$work/debian12" "$deb" build/package/kiosk.png
else
  echo "package-check: skipped (systemd-nspawn cannot start a container here)"
fi
# Nearly 1 GB; its logs stay beside it.
rm -rf "$work/debian12"
echo "package-check: clean"
