// Names a parameterised test's instance by its case's `name`.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace windrel::trends::test {

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& instance) {
  return instance.param.name;
}

}  // namespace windrel::trends::test
