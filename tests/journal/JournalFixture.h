// A journal in a temporary folder, on a clock the test sets, with what the writer tells the
// operator collected for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JournalFile.h"
#include "JournalWriter.h"
#include "TempDir.h"

namespace windrel::journal::testing {

// The lines told to the operator, from the writer's thread.
class ToldLines {
 public:
  void Add(const std::string& line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    }
    added_.notify_all();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // How many lines hold `part`.
  int Count(const std::string& part) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  // Waits until a line holds `part`; false after half a minute, which fails the test that
  // waited rather than hanging it.
  bool WaitFor(const std::string& part) {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, std::chrono::seconds(30), [&] {
      return std::any_of(lines_.begin(), lines_.end(),
                         [&](const auto& line) { return line.find(part) != std::string::npos; });
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable added_;
  std::vector<std::string> lines_;
};

class JournalTest : public ::testing::Test {
 public:
  // Options for a writer of `journalPath` that tells `told` and reads the test's clock.
  WriterOptions OptionsFor(const std::string& journalPath) {
    WriterOptions options;
    options.path = journalPath;
    options.tell = [this](const std::string& line) { told.Add(line); };
    options.now = [this] { return At(nowSeconds.load()); };
    return options;
  }

 protected:
  WriterOptions Options() { return OptionsFor(path); }
  std::unique_ptr<JournalWriter> Writer() { return std::make_unique<JournalWriter>(Options()); }
  JournalFile File() const { return JournalFile(path); }

  windrel::testing::TempDir dir;
  std::string path = dir.File("journal.db");
  std::atomic<double> nowSeconds{0};
  ToldLines told;
};

}  // namespace windrel::journal::testing
