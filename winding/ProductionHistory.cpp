#include "ProductionHistory.h"

#include "LittleEndian.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"

namespace windrel {

namespace {

const char* const kCoilCount = "CoilCount";
const char* const kTotalCoilCount = "TotalCoilCount";
const char* const kOperatingTime = "OperatingTime";
void ReadInto(const RegistryKey& key, const char* name, std::uint32_t& member,
              HistoryOutcome& outcome) {
  const QueryResult result = key.QueryFourBytes(name, member);
  std::string problem;
  switch (result.status) {
    case QueryStatus::Read:
    case QueryStatus::Missing:
      return;
    case QueryStatus::TooLarge:
      problem = "registry value \"" + std::string(name) + "\" of key " + key.Path() + " holds " +
                std::to_string(result.size) + " bytes, more than 4; it was not read";
      break;
    case QueryStatus::Failed:
      problem = key.Error();
      break;
  }
  outcome.ok = false;
  if (!outcome.reason.empty()) outcome.reason += "; ";
  outcome.reason += problem;
}

void ReadInto(const RegistryKey& key, const char* name, std::int32_t& member,
              HistoryOutcome& outcome) {
  std::uint32_t bits = static_cast<std::uint32_t>(member);
  ReadInto(key, name, bits, outcome);
  member = static_cast<std::int32_t>(bits);
}

// Counters wrap as the 32-bit integers they are stored as, rather than overflowing.
std::int32_t Incremented(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

std::uint32_t LocalMidnightToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<std::uint32_t>(std::mktime(&local));
}

}  // namespace

History::History() : OperatingTime(LocalMidnightToday()) {}

HistoryOutcome LoadHistory(History& history, RegistryStore& store) {
  HistoryOutcome outcome;
  RegistryKey key;
  switch (store.OpenKey(COUNTERS_KEY, key)) {
    case KeyStatus::Opened:
      break;
    case KeyStatus::Missing:
      return outcome;
    case KeyStatus::Failed:
      return {false, store.Error()};
  }
  ReadInto(key, kCoilCount, history.CoilCount, outcome);
  ReadInto(key, kTotalCoilCount, history.TotalCoilCount, outcome);
  ReadInto(key, kOperatingTime, history.OperatingTime, outcome);
  return outcome;
}

HistoryOutcome SaveHistory(const History& history, RegistryStore& store) {
  const FourBytes time = ToLittleEndian(history.OperatingTime);
  const std::array<RegValue, 3> values{
      RegValue::Dword(kCoilCount, history.CoilCount),
      RegValue::Dword(kTotalCoilCount, history.TotalCoilCount),
      RegValue::Binary(kOperatingTime, time.data(), time.size()),
  };
  if (store.WriteGroup(COUNTERS_KEY, values)) return {};
  return {false, store.Error()};
}

void CountCompletedCoil(History& history) {
  history.CoilCount = Incremented(history.CoilCount);
  history.TotalCoilCount = Incremented(history.TotalCoilCount);
}

void NoteCoilStarted(History& history, std::time_t now) {
  history.OperatingTime = static_cast<std::uint32_t>(now);
}

HistoryOutcome CoilCompleted(History& history, RegistryStore& store) {
  CountCompletedCoil(history);
  return SaveHistory(history, store);
}

HistoryOutcome ResetCoilCount(History& history, RegistryStore& store) {
  history.CoilCount = 0;
  return SaveHistory(history, store);
}

HistoryOutcome CoilStarted(History& history, RegistryStore& store, std::time_t now) {
  NoteCoilStarted(history, now);
  return SaveHistory(history, store);
}

}  // namespace windrel
