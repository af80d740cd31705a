#include "Associations.h"

#include <cmath>
#include <optional>

#include "CNumber.h"
#include "NextAddress.h"
#include "ParameterAddress.h"

namespace windrel {

const std::array<const char*, ASSOCIATION_COUNT> ASSOCIATION_LABELS = {
    "1:",
    "2:",
    "3:",
    "4:",
    "5:",
    "6:",
    "7:",
    "8:",
    "9:",
    "10:",
    "11:",
    "12:",
    "13:",
    "14-A (Integer List Start):",
    "15:",
    "16-A (Number Of Rows):",
    "17:",
    "18:",
    "19:",
    "20:",
    "Trav. Min Pos. Address:",
    "Trav. Max Pos. Address:",
    "Program Pulse Address:",
    "Error Detected Address:",
    "14-B (Integer List End):",
    "16-B (Row Queue Start):",
    "16-C (Row Queue End):",
    "16-D (Current Row):",
};

const char* const ASSOCIATION_REFUSAL =
    "The register associations have not been properly configured. "
    "Make sure control 16 has EXACTLY 20 consecutive registers "
    "assigned for the queue. "
    "All fields must also be completed in the format mm.pp (where "
    "m is the menu and p is the parameter) before continuing.";

const char* const INTEGER_LIST_REFUSAL =
    "The register associations have not been properly configured. "
    "Make sure control 14 ends its integer list at or after its start: "
    "14-B (Integer List End) may not come before 14-A (Integer List Start), "
    "as the tension list is written from 14-A to 14-B.";

bool IsCheckedSlot(std::size_t slot) {
  return slot != 8 && slot != 9 && slot != 18 && slot != 19;
}

namespace {

// menu * 100 + parameter, read the way the drive code walks addresses.
double AddressNumber(const std::string& address) {
  if (const std::optional<ParameterAddress> parsed = ParameterAddress::Parse(address)) {
    return parsed->Number();
  }
  return std::round(LeadingNumber(address) * 100.0);
}

Status CheckFormatAndQueue(const std::array<std::string, ASSOCIATION_COUNT>& addresses) {
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    if (IsCheckedSlot(i) && addresses[i].size() != 5) return Status::Failure(ASSOCIATION_REFUSAL);
  }
  std::string address = addresses[SLOT_QUEUE_START];
  for (int step = 1; step < ROW_QUEUE_REGISTERS; ++step) address = NextAddress(address);
  if (address != addresses[SLOT_QUEUE_END]) return Status::Failure(ASSOCIATION_REFUSAL);
  return Status::Ok();
}

}  // namespace

AssociationFields FieldsFromControlData(const ControlDataRecord& data, std::int32_t talk_delay) {
  AssociationFields fields;
  for (std::size_t k = 0; k < NAME_COUNT; ++k) fields.Names[k] = data.NameText(k);
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) fields.Addresses[i] = data.RegisterText(i);
  fields.TalkDelay = talk_delay;
  return fields;
}

Status CheckAssociations(const std::array<std::string, ASSOCIATION_COUNT>& addresses) {
  if (Status checked = CheckFormatAndQueue(addresses); !checked) return checked;
  // An integer list ending before its start would never meet its end mark, and the tension
  // values would run on into every drive parameter after the start. (A NaN compares false and
  // is refused as well.) It has a message of its own, so that the administrator looks at
  // control 14 rather than at the row queue.
  if (!(AddressNumber(addresses[SLOT_INTEGER_LIST_END]) >=
        AddressNumber(addresses[SLOT_INTEGER_LIST_START]))) {
    return Status::Failure(INTEGER_LIST_REFUSAL);
  }
  return Status::Ok();
}

Status ApplyAssociations(const AssociationFields& fields, ControlDataRecord& data,
                         std::int32_t& talk_delay) {
  if (Status checked = CheckAssociations(fields.Addresses); !checked) return checked;
  for (std::size_t k = 0; k < NAME_COUNT; ++k) data.SetName(k, fields.Names[k]);
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) data.SetRegister(i, fields.Addresses[i]);
  if (fields.TalkDelay >= 0 && fields.TalkDelay <= TALK_DELAY_MAX) talk_delay = fields.TalkDelay;
  return Status::Ok();
}

}  // namespace windrel
