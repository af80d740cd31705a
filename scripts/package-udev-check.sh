#!/usr/bin/env bash
# Checks a udev rules file: with udevadm, which reads it as udev would, inside a mount namespace
# of its own (the machine's rules stay as they are), where the machine allows that; else with a
# parse check of every rule's keys and operators.
#
#   scripts/package-udev-check.sh RULES_FILE
set -euo pipefail
rules=$1
name=$(basename "$rules")

# In a namespace of our own: the rule is the only one in /etc/udev/rules.d, and /sys/class/tty/tty
# is a device every Linux machine has, so that all rules files are read. udevadm test writes the
# device's database and its /dev/char link: those go to scratch mounts too.
if unshare --mount --propagation private true 2>/dev/null && [[ -e /sys/class/tty/tty ]]; then
  out=$(unshare --mount --propagation private bash -c '
    for scratch in /etc/udev/rules.d /run/udev /dev/char; do
      [[ -d $scratch ]] && mount -t tmpfs udev-check "$scratch"
    done
    cp "$1" /etc/udev/rules.d/ &&
      udevadm test --action=add /class/tty/tty 2>&1' check "$rules") || true
  if ! grep -q "Reading rules file: /etc/udev/rules.d/$name" <<<"$out"; then
    echo "udev-check: udevadm did not read $name:" >&2
    echo "$out" | tail -n 20 >&2
    exit 1
  fi
  if grep "$name" <<<"$out" | grep -v "Reading rules file" | grep .; then
    echo "udev-check: udevadm found fault with $name (above)" >&2
    exit 1
  fi
  echo "udev-check: udevadm read $name without fault"
  exit 0
fi

keys='ACTION|DEVPATH|KERNEL|KERNELS|NAME|SYMLINK|SUBSYSTEM|SUBSYSTEMS|DRIVER|DRIVERS|ATTR|ATTRS|SYSCTL|ENV|CONST|TAG|TAGS|TEST|PROGRAM|RESULT|OWNER|GROUP|MODE|SECLABEL|RUN|IMPORT|LABEL|GOTO|OPTIONS|WAIT_FOR'
pair="($keys)(\\{[^}]*\\})?(==|!=|=|\\+=|-=|:=)\"[^\"]*\""
line_no=0
faults=0
while IFS= read -r line; do
  line_no=$((line_no + 1))
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  if ! [[ $line =~ ^$pair(,[[:space:]]*$pair)*[[:space:]]*$ ]]; then
    echo "udev-check: $name:$line_no: not a rule of KEY==\"value\" pairs: $line" >&2
    faults=$((faults + 1))
  fi
done <"$rules"
((faults == 0)) || exit 1
echo "udev-check: $name parses (udevadm test is not possible here)"
