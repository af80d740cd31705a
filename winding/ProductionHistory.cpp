/*
 * Loads and saves the production counters and the count anchor as values of COUNTERS_KEY, and
 * applies a run's changes in memory. LoadHistory reads each value over its member and keeps the
 * first failure while the rest still load. SaveHistory writes all values in one WriteGroup call.
 * The combined functions change the figures first, then save.
 */
#include "ProductionHistory.h"

#include <array>
#include <vector>

#include "LittleEndian.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"

namespace windrel {

namespace {

const char* const COIL_COUNT = "CoilCount";
const char* const TOTAL_COIL_COUNT = "TotalCoilCount";
const char* const OPERATING_TIME = "OperatingTime";
const char* const COUNT_ANCHOR = "JournalCountAnchor";
// Reads one value over its member. A value larger than four bytes is reported, as is a store
// that cannot be read; the first complaint is kept in `outcome` and the other values still load.
void ReadInto(const RegistryKey& key, const char* name, std::uint32_t& member, Status& outcome) {
  QueryResult result;
  Status read = key.QueryFourBytes(name, member, result);
  // A query that succeeds but finds the value too large becomes a failure naming the value, the
  // key and the size.
  if (read && result.status == QueryStatus::TooLarge) {
    read = Status::Failure("registry value \"" + std::string(name) + "\" of key " + key.Path() +
                           " holds " + std::to_string(result.size) +
                           " bytes, more than 4; it was not read");
  }
  // Only the first failure is kept: once outcome holds a failure, later results no longer replace
  // it.
  if (outcome) outcome = std::move(read);
}

void ReadInto(const RegistryKey& key, const char* name, std::int32_t& member, Status& outcome) {
  // bits starts as the member, so a value the query does not fill leaves the member as it was. The
  // signed member passes bit for bit through the unsigned reader.
  std::uint32_t bits = static_cast<std::uint32_t>(member);
  ReadInto(key, name, bits, outcome);
  member = static_cast<std::int32_t>(bits);
}

// Counters wrap as the 32-bit integers they are stored as, rather than overflowing.
std::int32_t Incremented(std::int32_t value) {
  // Adding in unsigned avoids signed overflow: 2147483647 plus one becomes -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

std::uint32_t LocalMidnightToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // A tm_isdst of -1 lets mktime decide whether daylight saving applies at midnight.
  local.tm_isdst = -1;
  return static_cast<std::uint32_t>(std::mktime(&local));
}

}  // namespace

History::History() : OperatingTime(LocalMidnightToday()) {}

Status LoadHistory(History& history, RegistryStore& store) {
  RegistryKey key;
  Status outcome = store.OpenKey(COUNTERS_KEY, key);
  // Without an open key nothing is read, and the result is whatever OpenKey reported.
  if (!key.IsOpen()) return outcome;
  ReadInto(key, COIL_COUNT, history.CoilCount, outcome);
  ReadInto(key, TOTAL_COIL_COUNT, history.TotalCoilCount, outcome);
  ReadInto(key, OPERATING_TIME, history.OperatingTime, outcome);
  // An anchor that does not read is as none: the next comparison starts a new one.
  std::array<char, 96> text{};
  QueryResult result;
  // One byte is held back from the query size, so the zero-filled buffer stays terminated for the
  // string built from it.
  if (Status read = key.Query(COUNT_ANCHOR, text.data(), text.size() - 1, result);
      read && result.Read()) {
    history.Anchor = ParseAnchor(std::string(text.data()));
  } else if (outcome) {
    outcome = std::move(read);
  }
  return outcome;
}

Status SaveHistory(const History& history, RegistryStore& store) {
  const FourBytes time = ToLittleEndian(history.OperatingTime);
  std::vector<RegValue> values{
      RegValue::Dword(COIL_COUNT, history.CoilCount),
      RegValue::Dword(TOTAL_COIL_COUNT, history.TotalCoilCount),
      RegValue::Binary(OPERATING_TIME, time.data(), time.size()),
  };
  if (history.Anchor) values.push_back(RegValue::Text(COUNT_ANCHOR, AnchorText(*history.Anchor)));
  return store.WriteGroup(COUNTERS_KEY, values);
}

void CountCompletedCoil(History& history) {
  history.CoilCount = Incremented(history.CoilCount);
  history.TotalCoilCount = Incremented(history.TotalCoilCount);
  // The anchor counts coils since the last comparison, so each completed coil advances it too.
  if (history.Anchor) ++history.Anchor->countedSince;
}

void NoteCoilStarted(History& history, std::time_t now) {
  history.OperatingTime = static_cast<std::uint32_t>(now);
}

Status CoilCompleted(History& history, RegistryStore& store) {
  CountCompletedCoil(history);
  return SaveHistory(history, store);
}

Status ResetCoilCount(History& history, RegistryStore& store) {
  history.CoilCount = 0;
  return SaveHistory(history, store);
}

Status CoilStarted(History& history, RegistryStore& store, std::time_t now) {
  NoteCoilStarted(history, now);
  return SaveHistory(history, store);
}

}  // namespace windrel
