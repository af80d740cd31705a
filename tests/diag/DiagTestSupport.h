// Shared by the debug log tests: a temporary working directory and fakes for the log's owner.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DebugLogOwner.h"
#include "TempDir.h"

namespace windrel::testing {

// The log is written relative to the current directory, so each test runs in a fresh temporary
// one. A death test's child re-runs the fixture; it finds the parent's directory in
// kInheritedDirVariable and works there, so the parent can read what the child wrote.
class TempDirTest : public ::testing::Test {
 protected:
  static constexpr const char* kInheritedDirVariable = "WINDREL_DIAG_TEST_DIR";

  void SetUp() override {
    previous_ = std::filesystem::current_path();
    if (const char* inherited = std::getenv(kInheritedDirVariable)) {
      dir_ = inherited;
    } else {
      owned_.emplace();
      dir_ = owned_->Path();
    }
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    owned_.reset();
  }

  // Lets a death test's child find this directory.
  class InheritDir {
   public:
    explicit InheritDir(const std::filesystem::path& dir) {
      setenv(kInheritedDirVariable, dir.c_str(), 1);
    }
    ~InheritDir() { unsetenv(kInheritedDirVariable); }
  };

  std::filesystem::path LogPath() const { return dir_ / "DORAZE_DebugLog.html"; }

  std::filesystem::path previous_;
  std::filesystem::path dir_;
  std::optional<TempDir> owned_;  // empty in a death test's child, which borrows the parent's
};

// Waits for a file another process writes; the bound only keeps a broken test from hanging.
inline bool WaitForFile(const std::filesystem::path& path) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A viewer that records the argument it was started with in `marker` (written whole, then
// renamed, so a reader never sees half of it).
inline std::filesystem::path WriteViewerScript(const std::filesystem::path& dir,
                                               const std::filesystem::path& marker) {
  const std::filesystem::path script = dir / "viewer.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker.string()
                        << ".part' && mv '" << marker.string() << ".part' '" << marker.string()
                        << "'\n";
  chmod(script.c_str(), 0755);
  return script;
}

struct Message {
  std::string text;
  std::string caption;
  bool operator==(const Message&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << '"' << m.text << "\" / \"" << m.caption << '"';
  }
};

class FakeSink : public DebugMessageSink {
 public:
  void ShowMessageBox(const std::string& text, const std::string& caption) override {
    messages.push_back({text, caption});
  }
  std::vector<Message> messages;
};

class FakeOwner : public DebugLogOwner {
 public:
  void ShowMessageBox(const std::string& text, const std::string& caption) override {
    messages.push_back({text, caption});
  }
  void PostQuitRequest() override { ++quitRequests; }
  std::vector<Message> messages;
  int quitRequests = 0;
};

inline const Message kCannotOpen{"Unable to open debug log!", "Debug Message:"};

// The numbers of the events written to the log, in file order, with their outcome.
struct WrittenEvent {
  int number;
  bool succeeded;
  bool operator==(const WrittenEvent&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const WrittenEvent& e) {
    return out << e.number << (e.succeeded ? " succeeded" : " failed");
  }
};

inline std::vector<WrittenEvent> WrittenEvents(const std::string& log) {
  std::vector<WrittenEvent> events;
  const std::string marker = "<B>Event ";
  for (auto at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    std::size_t end = 0;
    const int number = std::stoi(log.substr(at + marker.size()), &end);
    const bool succeeded = log.compare(at + marker.size() + end, 9, " Succeded") == 0;
    events.push_back({number, succeeded});
  }
  return events;
}

}  // namespace windrel::testing
