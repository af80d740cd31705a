// The register associations as the administrator edits them: 21 names, 28 address fields and
// the talk delay, the check a set must pass, and its application to ControlData.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ControlData.h"
#include "DriveParameters.h"
#include "Limits.h"
#include "Status.h"

namespace windrel {

struct AssociationFields {
  std::array<std::string, NAME_COUNT> Names;
  std::array<std::string, ASSOCIATION_COUNT> Addresses;
  std::int32_t TalkDelay = 0;
};

// Address slot indexes that the drive code relies on.
inline constexpr std::size_t SLOT_INTEGER_LIST_START = 13;  // 14-A
inline constexpr std::size_t SLOT_INTEGER_LIST_END = 24;    // 14-B
inline constexpr std::size_t SLOT_QUEUE_START = 25;         // 16-B
inline constexpr std::size_t SLOT_QUEUE_END = 26;           // 16-C

// The Control Customization dialog's label of each address slot, "1:" .. "16-D (Current Row):".
extern const std::array<const char*, ASSOCIATION_COUNT> ASSOCIATION_LABELS;
// False for the four disabled fields (controls 9, 10, 19 and 20), which are not checked.
bool IsCheckedSlot(std::size_t slot);

extern const char* const ASSOCIATION_REFUSAL;
// The refusal of an integer list (control 14's tension list) whose end comes before its start.
extern const char* const INTEGER_LIST_REFUSAL;

AssociationFields FieldsFromControlData(const ControlDataRecord& data, std::int32_t talk_delay);

// Every checked field holds five characters and the row queue is 20 consecutive parameters,
// or the set is refused with ASSOCIATION_REFUSAL; then the integer list must not end before it
// starts, or the set is refused with INTEGER_LIST_REFUSAL.
Status CheckAssociations(const std::array<std::string, ASSOCIATION_COUNT>& addresses);

// When the check passes: copies names and addresses (cut to 99 characters) and the talk delay
// (kept as it was when outside 0..2000). Otherwise changes nothing and fails as the check does.
Status ApplyAssociations(const AssociationFields& fields, ControlDataRecord& data,
                         std::int32_t& talk_delay);

}  // namespace windrel
