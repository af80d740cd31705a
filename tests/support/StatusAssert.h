// Assertions on a Status that print its reason when they fail:
//   ASSERT_TRUE(IsOk(WriteExportFile(path, fields)));
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "Status.h"

namespace windrel {

inline void PrintTo(const Status& status, std::ostream* out) {
  *out << (status ? std::string("Ok") : "Failure(\"" + status.Reason() + "\")");
}

namespace testing {

inline ::testing::AssertionResult IsOk(const Status& status) {
  if (status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.Reason();
}

}  // namespace testing
}  // namespace windrel
