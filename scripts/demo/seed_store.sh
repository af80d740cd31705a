#!/usr/bin/env bash
# Sets a station up as its administrator would for a first coil: traverse limits 0.00 to 12.50
# inches, 8 coils, 100 PSI, COM1, and a full set of register associations (written as an export
# file and imported). Used by the demo and by the kiosk trial of the package.
#
#   seed_store.sh WINDRELCTL COIL_FOLDER/ EXPORT_FILE
# The settings store is windrelctl's (WINDREL_REGISTRY, else the machine's).
set -euo pipefail
ctl=$1
coils=$2
export_file=$3

# The 21 control names as the window shows them by default, and addresses for the 28
# associations that pass the association check: the row queue 16-B..16-C is 20 consecutive
# parameters, the tension list 14-A..14-B one parameter per coil.
names=("Speed (RPM): " "Position (Turns): " "Layer: " "Position (Inches): " "Speed (In/Min): "
  "Cycle Start" "Cycle Stop" "Cycle Resume" "Traverse Jog" "Spindle Jog" "Number Of Layers:"
  "Traverse Home Position: " "Position (Turns)" "Pitch (IN. Per Turn)" "Spindle (RPM)"
  "#Turns/Layer" "Move/Position(IN.)" "RUN COIL" "Home" "Add Row" "Delete Row")
addresses=(02.01 02.02 02.03 02.04 02.05 02.06 02.07 02.08 "" "" 02.11 02.12 02.13 03.01 02.15
  02.16 02.17 02.18 "" "" 02.21 02.22 02.23 02.24 03.08 04.01 04.20 02.27)

write_slot() {  # file offset text
  printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

head -c 6104 /dev/zero >"$export_file"
for k in "${!names[@]}"; do write_slot "$export_file" $((k * 100)) "${names[$k]}"; done
for i in "${!addresses[@]}"; do write_slot "$export_file" $((2100 + i * 100)) "${addresses[$i]}"; done
"$ctl" settings set TraverseMinPos 0
"$ctl" settings set TraverseMaxPos 12.5
"$ctl" settings set MaxNumCoils 8
"$ctl" settings set MaxTension 100
"$ctl" settings set SaveCoilPath "$coils"
"$ctl" settings set DebugState 0
"$ctl" settings set MultithreadState 1
"$ctl" settings set ComPortSetting 1
"$ctl" settings import "$export_file"
