// Stand-ins for the operator window around the drive thread: a message dialog that records,
// gates that hold a job's body at a chosen point, and a drive that records every exchange in
// order; the user-interface queue and the clock the test moves come from the rig library.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DriveLink.h"
#include "ManualClock.h"
#include "MessageSink.h"
#include "QueuedUi.h"

namespace windrel::testing {

using rig::ManualClock;
using rig::QueuedUi;

// The window's modal message: records the texts and on which thread they were shown. `onShow`
// stands for what the operator does while the dialog is open.
class RecordingMessages : public MessageSink {
 public:
  void ShowMessage(const std::string& text) override {
    {
      std::lock_guard lock(mutex_);
      shown_.push_back(text);
      threads_.push_back(std::this_thread::get_id());
    }
    if (onShow) onShow();
  }
  std::vector<std::string> Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  std::function<void()> onShow;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> shown_;
  std::vector<std::thread::id> threads_;
};

// Holds a thread until opened; stays open.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }
  // For the test thread: false when the gate stayed shut for the hang guard's time.
  bool WaitOpen() {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Spins the test thread until `done` holds; false after the hang guard's time.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A drive that answers every read with "0" and acknowledges every write, recording each
// exchange as "parameter=value" (writes) or "parameter?" (reads), in order.
class RecordingLink : public DriveLink {
 public:
  LinkResult Read(std::string_view, std::string_view parameter, unsigned char* data,
                  unsigned size) override {
    Record(std::string(parameter) + "?");
    if (size > 0) {
      std::fill(data, data + size, 0);
      data[0] = '0';
    }
    return {};
  }
  LinkResult Write(std::string_view, std::string_view parameter, std::string_view value) override {
    Record(std::string(parameter) + "=" + std::string(value));
    return {};
  }
  void Flush() override {}

  std::vector<std::string> Exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
  }
  // The last value written to `parameter`, empty when none was.
  std::string LastWritten(const std::string& parameter) const {
    std::lock_guard lock(mutex_);
    for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it) {
      if (it->rfind(parameter + "=", 0) == 0) return it->substr(parameter.size() + 1);
    }
    return {};
  }

 private:
  void Record(std::string exchange) {
    std::lock_guard lock(mutex_);
    exchanges_.push_back(std::move(exchange));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> exchanges_;
};

// JogWrite as the jog buttons use it: "+value" to the parameter of the control and direction,
// nothing when the direction is 0.
inline int TestJogWrite(DriveLink& link, int controlId, int jogDirection, int value) {
  const char* parameter = nullptr;
  if (controlId == 1130) parameter = jogDirection == 1 ? "01.23" : "01.24";
  if (controlId == 1131) parameter = jogDirection == 1 ? "01.25" : "01.26";
  if (parameter == nullptr || jogDirection == 0) return 1;
  char data[16];
  std::snprintf(data, sizeof data, "+%d", value);
  link.Write("1.1", parameter, data);
  return 1;
}

}  // namespace windrel::testing
