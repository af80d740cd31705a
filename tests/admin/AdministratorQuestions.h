// The questions the administrator's rules and dialogs never ask: a recipe row, a standard
// message box, a yes/no confirmation. Their fixtures check this after every test, so a dialog
// that starts asking one of them fails whatever the test was about.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScriptedQuestions.h"

namespace windrel::testing {

inline void ExpectOnlyAdministratorQuestions(const ScriptedQuestions& questions) {
  EXPECT_THAT(questions.rowPrompts, ::testing::IsEmpty())
      << "the administrator was asked for a recipe row";
  EXPECT_THAT(questions.messageBoxes, ::testing::IsEmpty()) << "unexpected message box";
  EXPECT_THAT(questions.yesNoQuestions, ::testing::IsEmpty()) << "unexpected question";
}

}  // namespace windrel::testing
