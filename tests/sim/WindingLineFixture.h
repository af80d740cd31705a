// A scripted station on the simulator's line, with the winding program behind the drive: whole
// numbers written and read as framed exchanges over the pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "Frames.h"
#include "SimulatorFixture.h"
#include "WindingFixture.h"

namespace windrel::sim::testing {

class WindingLineFixture : public SimulatorFixture {
 protected:
  // The program with `winding`, behind a simulator with `options` (the program is added).
  void StartWinding(const WindingOptions& winding, SimulatorOptions options = NoPacing()) {
    WindingRegisters registers;
    ASSERT_TRUE(ResolveWindingRegisters(MachineAddresses(), registers));
    program = std::make_shared<WindingProgram>(registers, winding);
    if (!options.tracePath.empty()) {
      ASSERT_TRUE(program->OpenTrace(options.tracePath));
    }
    options.program = program;
    StartSimulator(options);
  }

  void Write(const std::string& parameter, long long value) {
    const std::string text = (value >= 0 ? "+" : "") + std::to_string(value);
    ASSERT_EQ(Exchange(WriteRequest(parameter, text)), Byte(ACK)) << parameter << " " << text;
  }

  // The value of a read reply: STX, four digits, the value, ETX, check.
  long long Read(const std::string& parameter) {
    const std::string reply = Exchange(ReadRequest(parameter));
    EXPECT_GE(reply.size(), 8u) << "no read reply for " << parameter;
    if (reply.size() < 8) return LLONG_MIN;
    return std::stoll(reply.substr(5, reply.size() - 7));
  }

  void SendRow(int row, const SentRow& fields) {
    for (int f = 0; f < ROW_FIELDS; ++f) Write(QueueAddress(row % QUEUE_SLOTS, f), fields[f]);
  }

  std::shared_ptr<WindingProgram> program;
};

}  // namespace windrel::sim::testing
