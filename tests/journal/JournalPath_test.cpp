/*
 * Checks that the default journal is journal.db in the registry's folder, unless WINDREL_JOURNAL
 * names another path; an empty WINDREL_JOURNAL counts as unset. Each variable is changed only
 * inside its scope and put back when that scope ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "JournalWriter.h"

namespace windrel::journal::testing {
namespace {

// Sets or clears an environment variable for one test and puts it back afterwards.
class EnvironmentVariable {
 public:
  // The old value is saved before it changes, so the destructor can put it back; a null value
  // unsets the variable.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // This keeps the caller's pointer, not a copy, so the name must outlive this object.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(JournalPathTest, LivesBesideTheSettingsStoreUnlessTheEnvironmentNamesIt) {
  EnvironmentVariable registry("WINDREL_REGISTRY", "/srv/station/registry.db");
  {
    EnvironmentVariable journal("WINDREL_JOURNAL", nullptr);
    EXPECT_EQ(DefaultJournalPath(), "/srv/station/journal.db");
  }
  {
    // An empty value falls back to the registry's folder, the same as an unset one.
    EnvironmentVariable journal("WINDREL_JOURNAL", "");
    EXPECT_EQ(DefaultJournalPath(), "/srv/station/journal.db");
  }
  {
    EnvironmentVariable journal("WINDREL_JOURNAL", "/media/usb/journal.db");
    EXPECT_EQ(DefaultJournalPath(), "/media/usb/journal.db");
  }
}

}  // namespace
}  // namespace windrel::journal::testing
