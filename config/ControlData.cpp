/*
 * Holds the default control names and reads and writes the fixed 100-byte, NUL-padded slots of the
 * record; every member accessor goes through SlotText and SetSlotText.
 */
#include "ControlData.h"

#include <algorithm>
#include <cstring>

#include "ControlNames.h"

namespace windrel {

// The buttons' names are their captions; the labels' captions are their own.
const std::array<const char*, NAME_COUNT> DEFAULT_CONTROL_NAMES = {
    "Speed (RPM): ",
    "Position (Turns): ",
    "Layer: ",
    "Position (Inches): ",
    "Speed (In/Min): ",
    controls::CYCLE_START.data(),
    controls::CYCLE_STOP.data(),
    controls::CYCLE_RESUME.data(),
    "Traverse Jog",
    "Spindle Jog",
    "Number Of Layers:",
    "Traverse Home Position: ",
    "Position (Turns)",
    "Pitch (IN. Per Turn)",
    "Spindle (RPM)",
    "#Turns/Layer",
    "Move/Position(IN.)",
    controls::RUN_COIL.data(),
    controls::HOME.data(),
    controls::ADD_ROW.data(),
    controls::DELETE_ROW.data(),
};

// memchr is bounded by the smaller of `available` and 99, so a slot with no NUL in that range
// yields exactly that many characters and nothing past the buffer is read.
std::string SlotText(const char* slot, std::size_t available) {
  const std::size_t limit = std::min(available, SLOT_TEXT_MAX);
  const auto* end = static_cast<const char*>(std::memchr(slot, '\0', limit));
  return std::string(slot, end ? static_cast<std::size_t>(end - slot) : limit);
}

void SetSlotText(char* slot, std::string_view text) {
  const std::size_t length = std::min(text.size(), SLOT_TEXT_MAX);
  // The whole slot is zeroed first, so a shorter text leaves none of the old bytes behind; copying
  // at most 99 characters keeps the last byte a NUL.
  std::memset(slot, 0, SLOT_SIZE);
  std::memcpy(slot, text.data(), length);
}

std::string ControlDataRecord::NameText(std::size_t k) const {
  return SlotText(Name[k]);
}

std::string ControlDataRecord::RegisterText(std::size_t i) const {
  return SlotText(Register[i].Data);
}

void ControlDataRecord::SetName(std::size_t k, std::string_view text) {
  SetSlotText(Name[k], text);
}

void ControlDataRecord::SetRegister(std::size_t i, std::string_view text) {
  SetSlotText(Register[i].Data, text);
}

// Name[k] takes DEFAULT_CONTROL_NAMES[k] for k 0..20, trailing spaces of the label captions
// included.
void SetDefaultNames(ControlDataRecord& data) {
  for (std::size_t k = 0; k < NAME_COUNT; ++k) data.SetName(k, DEFAULT_CONTROL_NAMES[k]);
}

}  // namespace windrel
