// LoadSettings and SaveSettings: the record against the settings key.
#include <bit>
#include <cstring>
#include <vector>

#include "LittleEndian.h"
#include "ProgramFolder.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// The record keeps its figures native; the store holds them little-endian.
template <typename T>
bool ReadFourBytes(const RegistryKey& key, const char* name, T& member) {
  static_assert(sizeof(T) == 4);
  auto bits = std::bit_cast<std::uint32_t>(member);
  const QueryResult result = key.QueryFourBytes(name, bits);
  member = std::bit_cast<T>(bits);
  return result.status != QueryStatus::Failed;
}

template <typename T>
RegValue FourByteValue(const char* name, std::uint32_t type, T member) {
  const FourBytes bytes = ToLittleEndian(std::bit_cast<std::uint32_t>(member));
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
  values.push_back(FourByteValue("TraverseMinPos", REG_BINARY, TraverseMinPos));
  values.push_back(FourByteValue("TraverseMaxPos", REG_BINARY, TraverseMaxPos));
  values.push_back(FourByteValue("MaxNumCoils", REG_DWORD, MaxNumCoils));
  values.push_back(FourByteValue("MaxTension", REG_DWORD, MaxTension));
  values.push_back(RegValue::Text("SaveCoilPath", path));
  values.push_back(RegValue::Binary("CONTROL_DATA", &ControlData, sizeof ControlData));
  values.push_back(FourByteValue("DebugState", REG_DWORD, DebugState));
  values.push_back(FourByteValue("MultithreadState", REG_DWORD, MultithreadState));
  values.push_back(FourByteValue("ComPortSetting", REG_DWORD, ComPortSetting));
  values.push_back(FourByteValue("ComTalkDelay", REG_DWORD, ComTalkDelay));
  RegistryStore& store = Store();
  if (!store.WriteGroup(SETTINGS_KEY, values)) {
    error_ = store.Error();
    return 0;
  }
  error_.clear();
  return 1;
}

}  // namespace windrel
