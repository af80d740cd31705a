// The motion program that runs on the drive behind the parameters. The simulator tells it of
// every write the drive accepted and lets it tick, so that a winding program can consume its
// commands, move its rows and raise its flags. The table is locked while it is called.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ParameterTable.h"

namespace windrel::sim {

// What the program answers to a control command meant for it.
struct ProgramReply {
  bool ok = true;
  std::string text;
};

class DriveProgram {
 public:
  virtual ~DriveProgram() = default;

  // After the drive accepted a write from the line; the table already holds the new value.
  virtual void OnWrite(ParameterTable& table, ParameterId id) = 0;
  // Time between two ticks; zero for a program that never ticks.
  virtual std::chrono::milliseconds TickPeriod() const = 0;
  virtual void Tick(ParameterTable& table, std::chrono::steady_clock::time_point now) = 0;
  // When the simulator starts, before any request or tick; `started` is the zero of the trace.
  virtual void OnStart(ParameterTable&, std::chrono::steady_clock::time_point /*started*/) {}
  // A control command the program understands; nothing when the words are not one of its own.
  virtual std::optional<ProgramReply> OnControl(ParameterTable&,
                                                const std::vector<std::string_view>& /*words*/) {
    return std::nullopt;
  }
};

// A drive without an application program: parameters only hold what is written to them.
class NullDriveProgram final : public DriveProgram {
 public:
  void OnWrite(ParameterTable&, ParameterId) override {}
  std::chrono::milliseconds TickPeriod() const override { return std::chrono::milliseconds{0}; }
  void Tick(ParameterTable&, std::chrono::steady_clock::time_point) override {}
};

// Hands everything to another program: the base of a rig that watches or slows the writes of a
// winding program without changing what the program does with them.
class ForwardingProgram : public DriveProgram {
 public:
  explicit ForwardingProgram(std::shared_ptr<DriveProgram> inner) : inner_(std::move(inner)) {}

  void OnWrite(ParameterTable& table, ParameterId id) override { inner_->OnWrite(table, id); }
  std::chrono::milliseconds TickPeriod() const override { return inner_->TickPeriod(); }
  void Tick(ParameterTable& table, std::chrono::steady_clock::time_point now) override {
    inner_->Tick(table, now);
  }
  void OnStart(ParameterTable& table, std::chrono::steady_clock::time_point started) override {
    inner_->OnStart(table, started);
  }
  std::optional<ProgramReply> OnControl(ParameterTable& table,
                                        const std::vector<std::string_view>& words) override {
    return inner_->OnControl(table, words);
  }

 private:
  std::shared_ptr<DriveProgram> inner_;
};

}  // namespace windrel::sim
