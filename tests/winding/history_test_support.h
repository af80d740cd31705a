// Shared by the production history tests: a temporary folder and a pinned time zone.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace windrel::testing {

class HistoryTempDir {
 public:
  HistoryTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "windrel-history-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~HistoryTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  HistoryTempDir(const HistoryTempDir&) = delete;
  HistoryTempDir& operator=(const HistoryTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets TZ for the process (children inherit it) and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// 2024-01-01 15:07:09 UTC.
inline constexpr std::time_t kAfternoonUtc = 1704121629;

}  // namespace windrel::testing
