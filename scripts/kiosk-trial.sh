#!/usr/bin/env bash
# Boots a Debian 12 root with systemd (systemd-nspawn) with the package installed and its kiosk
# enabled on a headless Wayland output, and checks the service as a technician would: the station
# starts at boot, comes back after a crash, stops and starts cleanly, and stays stopped after it
# ended with 0 (as after the exit password). Saves a picture of the screen. As root; used by package-check.sh.
#
#   scripts/kiosk-trial.sh ROOT DEB PICTURE.png
set -euo pipefail
root=$1
deb=$2
picture=$3
here=$(dirname "$0")

fail() {
  echo "kiosk-trial: $*" >&2
  exit 1
}
export DEBIAN_FRONTEND=noninteractive

unshare --mount --propagation private bash -c '
  mount -t proc proc "$1/proc" && chroot "$1" apt-get install -y -qq "/tmp/$(basename "$2")" grim procps' \
  trial "$root" "$deb" >"$root.trial-install.log" 2>&1 ||
  { tail -n 20 "$root.trial-install.log"; fail "install into the trial root failed"; }
rm -f "$root/usr/sbin/policy-rc.d"

# A station set up as an administrator would, so that the picture shows its window.
install -m 0644 "$here/demo/seed_store.sh" "$root/tmp/seed_store.sh"
chroot --userspec=windrel:windrel "$root" env HOME=/var/lib/krm-windrel bash /tmp/seed_store.sh \
  windrelctl /var/lib/krm-windrel/coils/ /tmp/associations.dat >"$root.trial-seed.log" 2>&1 ||
  { cat "$root.trial-seed.log"; fail "the station could not be set up with windrelctl"; }

# What a technician would add to try the kiosk without a screen.
cat >>"$root/etc/default/krm-windrel" <<'ENV'
WLR_BACKENDS=headless
WLR_LIBINPUT_NO_DEVICES=1
WLR_RENDERER=pixman
ENV
# A container has no tty1.
mkdir -p "$root/etc/systemd/system/krm-windrel-kiosk.service.d"
printf '[Service]\nTTYPath=\nStandardInput=null\nUtmpIdentifier=\n' \
  >"$root/etc/systemd/system/krm-windrel-kiosk.service.d/no-console.conf"
install -m 0755 "$here/kiosk-trial-inside.sh" "$root/usr/local/bin/kiosk-trial"
cat >"$root/etc/systemd/system/kiosk-trial.service" <<'UNIT'
[Unit]
Description=Kiosk trial
After=krm-windrel-kiosk.service
[Service]
Type=oneshot
ExecStart=/usr/local/bin/kiosk-trial
[Install]
WantedBy=multi-user.target
UNIT
systemctl --root="$root" enable krm-windrel-kiosk.service kiosk-trial.service >/dev/null 2>&1

timeout -k 10 240 systemd-nspawn -D "$root" --register=no --keep-unit -q -b \
  >"$root.trial-boot.log" 2>&1 || true
result=$root/var/tmp/kiosk-trial.txt
[[ -f $result ]] || { tail -n 30 "$root.trial-boot.log"; fail "the trial did not run; boot log above"; }
cat "$result"
grep -q '^done$' "$result" || fail "the kiosk service did not behave (above)"
grep -q '^enabled: enabled$' "$result" || fail "the kiosk was not enabled"
realtime="its drive thread real-time"
if grep -q '^limits: may be raised$' "$result"; then
  grep -q '^real-time limit: 10$' "$result" || fail "the station runs without the service's LimitRTPRIO="
  grep -qE '^thread classes: .* FF 10 ' "$result" || fail "no thread of the station in the real-time class"
else
  realtime="the real-time class not checked: this container may not raise a resource limit (no CAP_SYS_RESOURCE)"
fi
grep -q '^after a crash: .*NRestarts=1 .*ActiveState=active' "$result" || fail "no restart after a crash"
grep -q '^after a stop: Result=success .*ActiveState=inactive' "$result" || fail "a stop was not clean"
grep -q '^started again: .*ActiveState=active' "$result" || fail "no start after a stop"
grep -q '^after a close: Result=success .*ActiveState=inactive' "$result" || fail "restarted after a close"
[[ -f $root/var/tmp/kiosk.png ]] || fail "no picture of the screen"
cp "$root/var/tmp/kiosk.png" "$picture"
echo "kiosk-trial: the kiosk started ($realtime), came back after a crash, stopped and started, and stayed stopped after a close; picture in $picture"
