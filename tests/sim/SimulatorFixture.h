// A simulator on its pseudo-terminal, and a raw station end of the line to talk to it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "DriveSimulator.h"

namespace windrel::sim::testing {

// Bounds every wait, so that a broken simulator fails a test instead of hanging it.
inline constexpr std::chrono::milliseconds PATIENCE{10000};

class SimulatorFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseStation();
    if (sim) sim->Stop();
  }

  // Pacing off unless a test asks for it: the tests check bytes, not timing.
  void StartSimulator(SimulatorOptions options = NoPacing()) {
    sim = std::make_unique<DriveSimulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
    OpenStation(sim->DevicePath());
  }

  static SimulatorOptions NoPacing() {
    SimulatorOptions options;
    options.pacing = false;
    return options;
  }

  void OpenStation(const std::string& device) {
    CloseStation();
    station = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(station, 0) << "cannot open " << device;
  }

  void CloseStation() {
    if (station >= 0) ::close(station);
    station = -1;
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(station, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads exactly `count` bytes, waiting at most PATIENCE for them.
  std::string Receive(std::size_t count) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{station, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[64];
      const ssize_t n = ::read(station, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  // Sends a request and returns what the drive put on the line for it, as the trace
  // records it; the line must carry exactly those bytes.
  std::string Exchange(const std::string& request) {
    const std::size_t before = sim->Trace().size();
    Send(request);
    EXPECT_TRUE(sim->WaitForTrace(before + 1, PATIENCE)) << "the drive never took the request";
    const std::vector<TraceEntry> trace = sim->Trace();
    if (trace.size() <= before) return "<none>";
    const std::string reply = trace.back().reply;
    EXPECT_EQ(Receive(reply.size()), reply) << "the line did not carry the traced reply";
    return reply;
  }

  std::unique_ptr<DriveSimulator> sim;
  int station = -1;
};

}  // namespace windrel::sim::testing
