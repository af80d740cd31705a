// A winding program on a parameter table of its own, driven by hand: the test writes the
// registers as the station's line would (through the table and OnWrite) and moves the clock
// itself, so that every time point is chosen and nothing depends on the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "NextAddress.h"
#include "WindingProgram.h"

namespace windrel::sim::testing {

// Associations of a plausible machine; the row queue crosses from menu 4 into menu 5.
inline std::array<std::string, ASSOCIATION_COUNT> MachineAddresses() {
  std::array<std::string, ASSOCIATION_COUNT> a;
  const char* texts[ASSOCIATION_COUNT] = {
      "02.01", "02.02", "02.03", "02.04", "02.05", "02.06", "02.07", "02.08", "", "",
      "02.11", "02.12", "02.13", "03.01", "02.15", "02.16", "02.17", "02.18", "", "",
      "02.20", "02.21", "02.22", "02.23", "03.04", "04.90", "05.09", "02.27"};
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = texts[i];
  return a;
}

inline constexpr const char* SPINDLE_SPEED = "02.01";
inline constexpr const char* SPINDLE_POSITION = "02.02";
inline constexpr const char* LAYER = "02.03";
inline constexpr const char* TRAVERSE_POSITION = "02.04";
inline constexpr const char* TRAVERSE_SPEED = "02.05";
inline constexpr const char* CYCLE_START = "02.06";
inline constexpr const char* CYCLE_STOP = "02.07";
inline constexpr const char* CYCLE_RESUME = "02.08";
inline constexpr const char* MODE = "02.11";
inline constexpr const char* HOME_POSITION = "02.13";
inline constexpr const char* ROW_COUNT = "02.16";
inline constexpr const char* DATA_READY = "02.17";
inline constexpr const char* HOME = "02.18";
inline constexpr const char* TRAVERSE_MIN = "02.20";
inline constexpr const char* TRAVERSE_MAX = "02.21";
inline constexpr const char* PULSE = "02.22";
inline constexpr const char* ERROR_REGISTER = "02.23";
inline constexpr const char* CURRENT_ROW = "02.27";
inline constexpr const char* COIL_COMPLETE = "71.65";

// One recipe row as the station sends it: Position x10, Pitch x10000, SpindleRpm x10,
// TurnsPerLayer x10, MovePosition x1000.
using SentRow = std::array<long long, ROW_FIELDS>;

// Row r of a plain recipe: ends at 10 (r + 1) turns, pitch 0.5 in, 600 rpm (ten turns a
// second, so each row lasts one second), five turns a layer. Numbers exact in binary, so that
// the scaled reports can be compared exactly.
inline SentRow PlainRow(int r) {
  return {100LL * (r + 1), 5000, 6000, 50, 0};
}
inline SentRow StopRow() {
  return {-10, 0, 0, 0, 0};
}

// The parameter of queue slot s, field f.
inline std::string QueueAddress(int slot, int field) {
  std::string address = MachineAddresses()[SLOT_QUEUE_START];
  for (int k = 0; k < slot * ROW_FIELDS + field; ++k) address = NextAddress(address);
  return address;
}

class WindingFixture : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override { Make(WindingOptions{}); }

  void Make(WindingOptions options) {
    WindingRegisters registers;
    const Status resolved = ResolveWindingRegisters(MachineAddresses(), registers);
    ASSERT_TRUE(resolved) << resolved.Reason();
    options.clock = [this] { return now; };
    table = std::make_unique<ParameterTable>();
    now = Clock::time_point{} + std::chrono::hours{1};
    start = now;
    program = std::make_shared<WindingProgram>(registers, options);
    program->OnStart(*table, now);
  }

  static ParameterId Id(const std::string& text) {
    const std::optional<ParameterId> id = ParseParameterId(text);
    EXPECT_TRUE(id) << text;
    return id.value_or(ParameterId{});
  }

  // A write from the station's line, at the current time.
  void Write(const std::string& parameter, long long value) {
    const ParameterId id = Id(parameter);
    const std::string text = (value >= 0 ? "+" : "") + std::to_string(value);
    ASSERT_EQ(table->WriteFromLine(id, text), WriteResult::Accepted) << parameter << " " << text;
    program->OnWrite(*table, id);
  }

  long long Read(const std::string& parameter) const { return table->At(Id(parameter)).raw; }

  // Moves the clock to `ms` after the start and lets the program tick there.
  void TickAt(long long ms) {
    now = start + std::chrono::milliseconds{ms};
    program->Tick(*table, now);
  }
  void ClockAt(long long ms) { now = start + std::chrono::milliseconds{ms}; }

  void SendRow(int row, const SentRow& fields, int count = ROW_FIELDS) {
    for (int f = 0; f < count; ++f) Write(QueueAddress(row % QUEUE_SLOTS, f), fields[f]);
  }

  // The station's RUN COIL as far as the program cares: rows, current row, the first four
  // rows into their slots, then 17.
  void RunCoil(const std::vector<SentRow>& rows) {
    recipe = rows;
    Write(ROW_COUNT, static_cast<long long>(rows.size()));
    Write(CURRENT_ROW, 0);
    sent = 0;
    for (; sent < static_cast<int>(rows.size()) && sent < QUEUE_SLOTS; ++sent) {
      SendRow(sent, rows[sent]);
    }
    Write(DATA_READY, 1);
  }

  // The station's Cycle Start: the command first, then the row count, the current row and
  // the first rows again.
  void CycleStart() {
    Write(CYCLE_START, 1);
    Write(ROW_COUNT, static_cast<long long>(recipe.size()));
    Write(CURRENT_ROW, 0);
    for (sent = 0; sent < static_cast<int>(recipe.size()) && sent < QUEUE_SLOTS; ++sent) {
      SendRow(sent, recipe[sent]);
    }
  }

  // One drive tick of a station that keeps the queue three rows ahead, catching up when the
  // drive moved on by more than one row.
  void StationTick() {
    const long long current = Read(CURRENT_ROW);
    seenRows.push_back(current);
    if (current < 0) return;
    for (; sent <= current + 3 && sent < static_cast<int>(recipe.size()); ++sent) {
      SendRow(sent, recipe[sent]);
    }
  }

  std::vector<WindingEvent> EventsOf(const std::string& kind) const {
    std::vector<WindingEvent> found;
    for (const WindingEvent& e : program->Events()) {
      if (e.kind == kind) found.push_back(e);
    }
    return found;
  }

  std::vector<int> RowsTaken() const {
    std::vector<int> rows;
    for (const WindingEvent& e : EventsOf(EVENT_ROW)) rows.push_back(e.row);
    return rows;
  }

  std::unique_ptr<ParameterTable> table;
  std::shared_ptr<WindingProgram> program;
  Clock::time_point start;
  Clock::time_point now;
  std::vector<SentRow> recipe;
  int sent = 0;
  std::vector<long long> seenRows;
};

inline std::vector<SentRow> PlainRecipe(int rows) {
  std::vector<SentRow> recipe;
  for (int r = 0; r < rows; ++r) recipe.push_back(PlainRow(r));
  return recipe;
}

}  // namespace windrel::sim::testing
