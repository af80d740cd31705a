#!/usr/bin/env bash
# Installs the package with apt into a fresh Debian 12 root and checks what an installer would
# meet: the user, the station's folder and sample coils, a kiosk that is off until enabled,
# programs that start; then that an upgrade and a remove keep the station's files and a purge
# deletes them. With the gateway's package, installs it beside the station's, starts the gateway
# on Debian 12's own nodejs as its user, and purges it. Run by package-check.sh in a mount
# namespace of its own, as root.
#
#   scripts/package-root-check.sh ROOT DEB [GATEWAY_DEB]
set -euo pipefail
root=$1
deb=$2
gateway_deb=${3:-}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

fail() {
  echo "root-check: $*" >&2
  exit 1
}
in_root() { chroot "$root" "$@"; }
as_station() { chroot --userspec=windrel:windrel "$root" env HOME=/var/lib/krm-windrel "$@"; }

debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  fail "debootstrap failed; see $root.debootstrap.log"
mount -t proc proc "$root/proc"
# As in a build root: nothing is started by the packages' scripts.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")
export DEBIAN_FRONTEND=noninteractive

echo "-- apt install ./$(basename "$deb")"
in_root apt-get update -qq
in_root apt-get install -y -qq "$package" >"$root.install.log" 2>&1 ||
  { tail -n 30 "$root.install.log"; fail "apt install failed"; }

echo "-- after install"
in_root id -nG windrel | grep -qw dialout || fail "user windrel is not in dialout"
[[ $(in_root stat -c '%U:%G %a' /var/lib/krm-windrel) == "windrel:windrel 750" ]] ||
  fail "/var/lib/krm-windrel is $(in_root stat -c '%U:%G %a' /var/lib/krm-windrel)"
coils=$(in_root find /var/lib/krm-windrel/coils -name '*.krm' -user windrel | wc -l)
((coils == 3)) || fail "the coil folder holds $coils sample coils owned by windrel, not 3"
state=$(systemctl --root="$root" is-enabled krm-windrel-kiosk.service || true)
[[ $state == disabled ]] || fail "the kiosk service is $state after install, not disabled"
for program in windrel-drive-sim windrelctl; do
  in_root "$program" --help >/dev/null || fail "$program --help failed: a library is missing?"
done
as_station windrelctl recipe show /var/lib/krm-windrel/coils/Solenoid.krm >/dev/null ||
  fail "windrelctl cannot read a sample coil as the station's user"
# The station itself, on Qt's offscreen platform: it must still be running after a few seconds
# (a station never set up shows its notice and waits).
status=0
as_station env QT_QPA_PLATFORM=offscreen timeout 5 windrel >"$root.station.log" 2>&1 || status=$?
((status == 124)) || { cat "$root.station.log"; fail "the station ended with $status within 5 s"; }
as_station windrelctl settings set PlantStationId winder-01 >/dev/null ||
  fail "windrelctl cannot write the settings store as the station's user"
[[ -f $root/var/lib/krm-windrel/registry.db ]] || fail "the settings store is not in /var/lib/krm-windrel"

echo "-- upgrade (the same version again) with the kiosk enabled"
systemctl --root="$root" enable krm-windrel-kiosk.service >/dev/null 2>&1
in_root dpkg -i "$package" >"$root.upgrade.log" 2>&1 || { cat "$root.upgrade.log"; fail "upgrade failed"; }
state=$(systemctl --root="$root" is-enabled krm-windrel-kiosk.service || true)
[[ $state == enabled ]] || fail "the upgrade left the kiosk service $state"
[[ -f $root/var/lib/krm-windrel/registry.db ]] || fail "the upgrade lost the settings store"

if [[ -n $gateway_deb ]]; then
  echo "-- the gateway beside the station: install, start, purge"
  cp "$gateway_deb" "$root/tmp/"
  gateway_package=/tmp/$(basename "$gateway_deb")
  in_root apt-get install -y -qq "$gateway_package" >"$root.gateway-install.log" 2>&1 ||
    { tail -n 30 "$root.gateway-install.log"; fail "apt install of the gateway failed"; }
  in_root id windrel-gateway >/dev/null || fail "no user windrel-gateway"
  state=$(systemctl --root="$root" is-enabled krm-windrel-gateway.service || true)
  [[ $state == disabled ]] || fail "the gateway service is $state after install, not disabled"
  [[ $(in_root stat -c '%U %a' /var/lib/krm-windrel-gateway) == "windrel-gateway 750" ]] ||
    fail "/var/lib/krm-windrel-gateway is $(in_root stat -c '%U %a' /var/lib/krm-windrel-gateway)"
  # As the service starts it, with the packaged configuration: on loopback, the broker away.
  status=0
  chroot --userspec=windrel-gateway:windrel-gateway "$root" env HOME=/var/lib/krm-windrel-gateway \
    timeout 60 windrel-gateway --config /etc/krm-windrel/gateway.json >"$root.gateway.log" 2>&1 ||
    status=$?
  ((status == 124)) || { cat "$root.gateway.log"; fail "the gateway ended with $status within 60 s"; }
  grep -q 'windrel-gateway: ready' "$root.gateway.log" ||
    { cat "$root.gateway.log"; fail "the gateway did not get ready"; }
  # A minimal root has no /etc/hosts, so localhost may not even resolve there: either reason.
  grep -Eq 'windrel-gateway: broker mqtt://localhost:1883: .*(ECONNREFUSED|ENOTFOUND)' \
    "$root.gateway.log" ||
    { cat "$root.gateway.log"; fail "the gateway did not say the broker is away"; }
  [[ -n $(in_root find /var/lib/krm-windrel-gateway/pki -name '*.pem' -user windrel-gateway) ]] ||
    fail "the gateway made no certificate under /var/lib/krm-windrel-gateway/pki"
  in_root apt-get purge -y -qq krm-windrel-gateway >"$root.gateway-purge.log" 2>&1 ||
    fail "purge of the gateway failed"
  [[ ! -e $root/var/lib/krm-windrel-gateway ]] || fail "purge left /var/lib/krm-windrel-gateway"
  [[ ! -e $root/etc/krm-windrel/gateway.json ]] || fail "purge left /etc/krm-windrel/gateway.json"
fi

echo "-- remove"
in_root apt-get remove -y -qq krm-windrel >"$root.remove.log" 2>&1 || fail "remove failed"
[[ ! -e $root/usr/bin/windrel ]] || fail "remove left /usr/bin/windrel"
[[ -f $root/var/lib/krm-windrel/registry.db ]] || fail "remove deleted the settings store"
[[ -f $root/var/lib/krm-windrel/coils/Solenoid.krm ]] || fail "remove deleted the coils"

echo "-- purge"
in_root apt-get purge -y -qq krm-windrel >"$root.purge.log" 2>&1 || fail "purge failed"
[[ ! -e $root/var/lib/krm-windrel ]] || fail "purge left /var/lib/krm-windrel"
[[ ! -e $root/etc/krm-windrel ]] || fail "purge left /etc/krm-windrel"
[[ ! -e $root/etc/default/krm-windrel ]] || fail "purge left /etc/default/krm-windrel"
echo "root-check: install, upgrade, remove and purge as expected"
