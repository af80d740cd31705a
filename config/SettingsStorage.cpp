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
Status ReadFourBytes(const RegistryKey& key, const char* name, T& member) {
  static_assert(sizeof(T) == 4);
  auto bits = std::bit_cast<std::uint32_t>(member);
  QueryResult result;
  const Status read = key.QueryFourBytes(name, bits, result);
  member = std::bit_cast<T>(bits);
  return read;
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
  const Status opened = store.OpenKey(SETTINGS_KEY, key);
  error_.clear();
  if (key.IsOpen()) {
    SetupDone = 1;
    // Every value is tried; the first failure is the one reported.
    Status all_read = ReadFourBytes(key, "TraverseMinPos", TraverseMinPos);
    const auto keep_first = [&all_read](Status status) {
      if (all_read) all_read = std::move(status);
    };
    keep_first(ReadFourBytes(key, "TraverseMaxPos", TraverseMaxPos));
    keep_first(ReadFourBytes(key, "MaxNumCoils", MaxNumCoils));
    keep_first(ReadFourBytes(key, "MaxTension", MaxTension));

    char path[SAVE_COIL_PATH_SIZE];
    QueryResult path_read;
    keep_first(key.Query("SaveCoilPath", path, sizeof path, path_read));
    if (path_read.Read()) {
      // The text ends at its first NUL or with the value, whichever comes first.
      const std::size_t length = std::min(path_read.size, SAVE_COIL_PATH_SIZE - 1);
      const auto* nul = static_cast<const char*>(std::memchr(path, '\0', length));
      (void)SetSaveCoilPath(
          std::string_view(path, nul ? static_cast<std::size_t>(nul - path) : length));
    }

    QueryResult data_read;
    keep_first(key.Query("CONTROL_DATA", &ControlData, sizeof ControlData, data_read));
    ControlDataLoaded = data_read.Read() ? 1 : 0;

    keep_first(ReadFourBytes(key, "DebugState", DebugState));
    keep_first(ReadFourBytes(key, "MultithreadState", MultithreadState));
    keep_first(ReadFourBytes(key, "ComPortSetting", ComPortSetting));
    keep_first(ReadFourBytes(key, "ComTalkDelay", ComTalkDelay));
    if (!all_read) {
      error_ = all_read.Reason();
      Show("Some settings could not be read and keep their previous values: " + error_);
    }
    return;
  }

  SetupDone = 0;
  const std::string folder = ProgramFolder();
  (void)SetSaveCoilPath(folder.size() < SAVE_COIL_PATH_SIZE ? folder : std::string());
  DebugState = 0;
  MultithreadState = 1;
  ComPortSetting = 1;
  ComTalkDelay = 0;
  if (!opened) {
    // The file is left as it is for the maintainer; saving will be refused with this reason.
    error_ = opened.Reason();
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
  const Status written = Store().WriteGroup(SETTINGS_KEY, values);
  error_ = written.Reason();
  return written ? 1 : 0;
}

}  // namespace windrel
