// The machine settings record: what an administrator sets once for a machine, loaded at
// start-up and saved when the System Admin dialog is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ControlData.h"
#include "Limits.h"
#include "Status.h"

namespace windrel {

class MessageSink;
class RegistryKey;
class RegistryStore;
struct RegValue;
struct SettingDescription;

// The limits lie together so that the rest of the system can read them through one pointer.
struct SystemLimits {
  float TraverseMinPos = 0.0f;
  float TraverseMaxPos = 0.0f;
  std::int32_t MaxNumCoils = 0;
  std::int32_t MaxTension = 0;
};

inline constexpr std::size_t SAVE_COIL_PATH_SIZE = 500;

// The not-set-up notice, its ten lines joined by line feeds.
extern const char* const NOT_SET_UP_NOTICE;

class SystemSetup : public SystemLimits {
 public:
  // Without a store, the record uses its own at RegistryStore::DefaultPath(). Without a sink,
  // messages go to standard error.
  explicit SystemSetup(RegistryStore* store = nullptr, MessageSink* sink = nullptr);
  virtual ~SystemSetup();
  SystemSetup(const SystemSetup&) = delete;
  SystemSetup& operator=(const SystemSetup&) = delete;

  void SetStore(RegistryStore* store);
  void SetMessageSink(MessageSink* sink);
  RegistryStore& Store();

  // Reads the settings key value by value; a value that is missing or too large keeps its
  // member. A missing or unreadable key is the not-set-up state and shows the notice.
  void LoadSettings();
  // Writes every value of the setting table in one transaction. 1 on success; 0 with LastError()
  // otherwise, and then nothing was written.
  int SaveSettings();
  const std::string& LastError() const { return error_; }

  // The not-set-up state: no settings, the default coil folder beside the store, the switches,
  // the COM port and the journal's days as constructed. The limits and ControlData keep their
  // values.
  void SetNotSetUpDefaults();
  // The values as SaveSettings writes them, in table order.
  std::vector<RegValue> StoredValues();

  std::string CoilPathText() const;
  // Refused (and no change) when the text is longer than 499 characters.
  Status SetSaveCoilPath(std::string_view path);

  SystemLimits* const LimitsPtr;
  char* const CoilPathPtr;
  ControlDataRecord ControlData{};
  std::int32_t SetupDone = 0;
  std::int32_t AdvancedApplied = 0;
  std::int32_t DebugState = 0;
  std::int32_t ControlDataLoaded = 0;
  std::int32_t MultithreadState = 1;
  std::int32_t ComPortSetting = 1;
  std::int32_t ComTalkDelay = 0;
  // A store written before the journal existed has none: the default holds.
  std::int32_t JournalDays = JOURNAL_DAYS_DEFAULT;
  std::int32_t TrendDays = TREND_DAYS_DEFAULT;
  char SaveCoilPath[SAVE_COIL_PATH_SIZE] = {};

 private:
  void Show(const std::string& text);
  Status ReadSetting(const RegistryKey& key, const SettingDescription& setting);

  RegistryStore* store_ = nullptr;
  std::unique_ptr<RegistryStore> ownStore_;
  MessageSink* sink_ = nullptr;
  std::string error_;
};

}  // namespace windrel
