// The register associations and control names, byte for byte as they are stored and exported:
// 21 name slots, then 40 address slots, 100 bytes each.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace windrel {

inline constexpr std::size_t SLOT_SIZE = 100;
inline constexpr std::size_t SLOT_TEXT_MAX = SLOT_SIZE - 1;
inline constexpr std::size_t NAME_COUNT = 21;
inline constexpr std::size_t REGISTER_COUNT = 40;
// Slots 0..27 carry associations; 28..39 travel with the record unused.
inline constexpr std::size_t ASSOCIATION_COUNT = 28;
inline constexpr std::size_t CONTROL_DATA_SIZE = 6100;

struct RegisterSlot {
  char Data[SLOT_SIZE];
};

struct ControlDataRecord {
  char Name[NAME_COUNT][SLOT_SIZE];
  RegisterSlot Register[REGISTER_COUNT];

  // Texts up to the first NUL, never beyond 99 characters even when a slot has no NUL.
  std::string NameText(std::size_t k) const;
  std::string RegisterText(std::size_t i) const;
  // Cut to 99 characters; the rest of the slot is zeroed.
  void SetName(std::size_t k, std::string_view text);
  void SetRegister(std::size_t i, std::string_view text);
};

static_assert(std::is_trivially_copyable_v<ControlDataRecord>);
static_assert(std::is_standard_layout_v<ControlDataRecord>);
static_assert(sizeof(ControlDataRecord) == CONTROL_DATA_SIZE);
static_assert(offsetof(ControlDataRecord, Register) == 2100);
static_assert(sizeof(RegisterSlot) == SLOT_SIZE);

// The element texts of the operator window, which the names take before any settings exist.
extern const std::array<const char*, NAME_COUNT> DEFAULT_CONTROL_NAMES;

void SetDefaultNames(ControlDataRecord& data);

// A slot's text: up to its first NUL, at most 99 characters.
std::string SlotText(const char* slot, std::size_t available = SLOT_SIZE);
void SetSlotText(char* slot, std::string_view text);

}  // namespace windrel
