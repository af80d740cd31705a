// Readable test names from the "what" of a table row.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace windrel::test {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
  std::string name = row.param.what;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace windrel::test
