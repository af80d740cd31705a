// The machine settings record: what an administrator sets once for a machine, loaded at
// start-up and saved when the System Admin dialog is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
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
// The plant link's texts, each with its NUL: a URL and a path as long as an administrator
// writes them, a broker's user name, and the station's id as a topic level of at most 64 bytes.
inline constexpr std::size_t PLANT_BROKER_SIZE = 256;
inline constexpr std::size_t PLANT_STATION_ID_SIZE = 65;
inline constexpr std::size_t PLANT_USER_SIZE = 128;
inline constexpr std::size_t PLANT_CA_FILE_SIZE = 256;
// What the station says of itself to the plant (its nameplate), each text with its NUL.
inline constexpr std::size_t PLANT_NAMEPLATE_SIZE = 128;
inline constexpr std::size_t PLANT_LOCATION_SIZE = 256;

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
  // Writes only the named values of the setting table, in one transaction, so that what else is
  // in force but not confirmed stays unsaved. A store without the settings gets the whole record
  // as SaveSettings writes it instead, so that a station never starts as set up from a partial
  // record. A name outside the table is refused and nothing is written.
  Status SaveNamedSettings(std::span<const std::string_view> names);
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

  // A text member as text: up to its first NUL, never past its last byte.
  template <std::size_t Size>
  static std::string TextOf(const char (&member)[Size]) {
    return TextOf(member, Size);
  }
  static std::string TextOf(const char* member, std::size_t size);
  // Sets the member of a text setting; refused (and no change) when the text does not fit
  // with its NUL or the setting holds no text.
  Status SetText(const SettingDescription& setting, std::string_view text);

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
  // The plant link, added after the rest; a store without them keeps these defaults. An empty
  // broker turns the link off, an empty id stands for the host name, an empty user logs in
  // without a name, an empty CA file trusts the system's CAs.
  char PlantBroker[PLANT_BROKER_SIZE] = {};
  char PlantStationId[PLANT_STATION_ID_SIZE] = {};
  char PlantUser[PLANT_USER_SIZE] = {};
  char PlantCaFile[PLANT_CA_FILE_SIZE] = {};
  std::int32_t PlantRecipesIn = 0;
  std::int32_t PlantLiveInterval = PLANT_LIVE_INTERVAL_DEFAULT;
  std::int32_t PlantResendSeconds = PLANT_RESEND_SECONDS_DEFAULT;
  std::int32_t PlantRecipeMaxBytes = PLANT_RECIPE_MAX_BYTES_DEFAULT;
  // Operators' logins, added after the plant link; off unless an administrator turns it on.
  std::int32_t OperatorLogin = 0;
  std::int32_t OperatorIdleMinutes = OPERATOR_IDLE_MINUTES_DEFAULT;
  // The machine's nameplate for the plant, added after the operators' logins; empty (and year
  // 0) says nothing of it.
  char PlantManufacturer[PLANT_NAMEPLATE_SIZE] = {};
  char PlantSerialNumber[PLANT_NAMEPLATE_SIZE] = {};
  char PlantModel[PLANT_NAMEPLATE_SIZE] = {};
  std::int32_t PlantYear = 0;
  char PlantLocation[PLANT_LOCATION_SIZE] = {};

 private:
  void Show(const std::string& text);
  Status ReadSetting(const RegistryKey& key, const SettingDescription& setting);

  RegistryStore* store_ = nullptr;
  std::unique_ptr<RegistryStore> ownStore_;
  MessageSink* sink_ = nullptr;
  std::string error_;
};

}  // namespace windrel
