// LoadSettings and SaveSettings: the record against the settings key.
#include <bit>
#include <cstring>
#include <vector>

#include "ProgramFolder.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// Stored figures are little-endian whatever the host; the record keeps them native.
std::array<std::uint8_t, 4> LittleEndian(std::uint32_t bits) {
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::uint32_t FromLittleEndian(const std::array<std::uint8_t, 4>& bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// A value shorter than four bytes overwrites only the front of the member, as a read straight
// into the member would.
template <typename T>
bool ReadFourBytes(const RegistryKey& key, const char* name, T& member) {
  static_assert(sizeof(T) == 4);
  auto bytes = LittleEndian(std::bit_cast<std::uint32_t>(member));
  const QueryResult result = key.Query(name, bytes.data(), bytes.size());
  if (result.Ok()) member = std::bit_cast<T>(FromLittleEndian(bytes));
  return result.status != QueryStatus::Failed;
}

template <typename T>
RegValue FourBytes(const char* name, std::uint32_t type, T member) {
  const auto bytes = LittleEndian(std::bit_cast<std::uint32_t>(member));
  RegValue value = RegValue::Binary(name, bytes.data(), bytes.size());
  value.type = type;
  return value;
}

}  // namespace

void SystemSetup::LoadSettings() {
  RegistryStore& store = Store();
  RegistryKey key;
  const KeyStatus status = store.OpenKey(SETTINGS_KEY, key);
  error_.clear();
  if (status == KeyStatus::Opened) {
    SetupDone = 1;
    bool all_read = ReadFourBytes(key, "TraverseMinPos", TraverseMinPos);
    all_read &= ReadFourBytes(key, "TraverseMaxPos", TraverseMaxPos);
    all_read &= ReadFourBytes(key, "MaxNumCoils", MaxNumCoils);
    all_read &= ReadFourBytes(key, "MaxTension", MaxTension);

    char path[SAVE_COIL_PATH_SIZE];
    const QueryResult path_read = key.Query("SaveCoilPath", path, sizeof path);
    if (path_read.Ok()) {
      // The text ends at its first NUL or with the value, whichever comes first.
      const std::size_t length = std::min(path_read.size, SAVE_COIL_PATH_SIZE - 1);
      const auto* nul = static_cast<const char*>(std::memchr(path, '\0', length));
      SetSaveCoilPath(std::string_view(path, nul ? static_cast<std::size_t>(nul - path) : length));
    }
    all_read &= path_read.status != QueryStatus::Failed;

    const QueryResult data_read = key.Query("CONTROL_DATA", &ControlData, sizeof ControlData);
    ControlDataLoaded = data_read.Ok() ? 1 : 0;
    all_read &= data_read.status != QueryStatus::Failed;

    all_read &= ReadFourBytes(key, "DebugState", DebugState);
    all_read &= ReadFourBytes(key, "MultithreadState", MultithreadState);
    all_read &= ReadFourBytes(key, "ComPortSetting", ComPortSetting);
    all_read &= ReadFourBytes(key, "ComTalkDelay", ComTalkDelay);
    if (!all_read) {
      error_ = key.Error();
      Show("Some settings could not be read and keep their previous values: " + error_);
    }
    return;
  }

  SetupDone = 0;
  const std::string folder = ProgramFolder();
  SetSaveCoilPath(folder.size() < SAVE_COIL_PATH_SIZE ? folder : std::string());
  DebugState = 0;
  MultithreadState = 1;
  ComPortSetting = 1;
  ComTalkDelay = 0;
  if (status == KeyStatus::Failed) {
    // The file is left as it is for the maintainer; saving will be refused with this reason.
    error_ = store.Error();
    Show("The settings could not be read, so the station starts as not set up: " + error_);
  }
  Show(NOT_SET_UP_NOTICE);
}

int SystemSetup::SaveSettings() {
  const std::string path = CoilPathText();
  std::vector<RegValue> values;
  values.push_back(FourBytes("TraverseMinPos", REG_BINARY, TraverseMinPos));
  values.push_back(FourBytes("TraverseMaxPos", REG_BINARY, TraverseMaxPos));
  values.push_back(FourBytes("MaxNumCoils", REG_DWORD, MaxNumCoils));
  values.push_back(FourBytes("MaxTension", REG_DWORD, MaxTension));
  values.push_back(RegValue::Text("SaveCoilPath", path));
  values.push_back(RegValue::Binary("CONTROL_DATA", &ControlData, sizeof ControlData));
  values.push_back(FourBytes("DebugState", REG_DWORD, DebugState));
  values.push_back(FourBytes("MultithreadState", REG_DWORD, MultithreadState));
  values.push_back(FourBytes("ComPortSetting", REG_DWORD, ComPortSetting));
  values.push_back(FourBytes("ComTalkDelay", REG_DWORD, ComTalkDelay));
  RegistryStore& store = Store();
  if (!store.WriteGroup(SETTINGS_KEY, values)) {
    error_ = store.Error();
    return 0;
  }
  error_.clear();
  return 1;
}

}  // namespace windrel
