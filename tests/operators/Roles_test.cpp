#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "Roles.h"

namespace windrel::operators {
namespace {

struct Case {
  std::optional<Role> who;
  Action action;
  bool allowed;
  const char* reason;
};

TEST(RolesTest, WhoMayDoWhat) {
  const Case cases[] = {
      {std::nullopt, Action::RunCoil, false, "RUN COIL needs an operator to log in"},
      {std::nullopt, Action::Jog, false, "jogging needs an operator to log in"},
      {std::nullopt, Action::Administer, false,
       "the administrator's dialogs needs an engineer to log in"},
      {Role::Operator, Action::ChooseCoil, true, ""},
      {Role::Operator, Action::RunCoil, true, ""},
      {Role::Operator, Action::CycleStart, true, ""},
      {Role::Operator, Action::CycleResume, true, ""},
      {Role::Operator, Action::Home, true, ""},
      {Role::Operator, Action::Jog, true, ""},
      {Role::Operator, Action::AnswerMessage, true, ""},
      {Role::Operator, Action::EditRecipe, false,
       "editing the recipe needs a setter; the operator logged in is an operator"},
      {Role::Operator, Action::SaveCoil, false,
       "Save Coil needs a setter; the operator logged in is an operator"},
      {Role::Operator, Action::ResetCounter, false,
       "resetting the coil counter needs a setter; the operator logged in is an operator"},
      {Role::Setter, Action::EditRecipe, true, ""},
      {Role::Setter, Action::EditSetup, true, ""},
      {Role::Setter, Action::SaveCoil, true, ""},
      {Role::Setter, Action::DeleteCoil, true, ""},
      {Role::Setter, Action::ResetCounter, true, ""},
      {Role::Setter, Action::RunCoil, true, ""},
      {Role::Setter, Action::Administer, false,
       "the administrator's dialogs needs an engineer; the operator logged in is a setter"},
      {Role::Engineer, Action::Administer, true, ""},
      {Role::Engineer, Action::DeleteCoil, true, ""},
      {Role::Engineer, Action::Jog, true, ""},
  };
  for (const Case& c : cases) {
    const Decision decision = Decide(c.who, c.action);
    SCOPED_TRACE(RuleOf(c.action).caption);
    EXPECT_EQ(decision.allowed, c.allowed);
    EXPECT_EQ(decision.reason, c.reason);
  }
}

TEST(RolesTest, CycleStopIsNeverRefused) {
  for (const std::optional<Role> who :
       {std::optional<Role>(), std::optional(Role::Operator), std::optional(Role::Setter),
        std::optional(Role::Engineer)}) {
    EXPECT_TRUE(Decide(who, Action::CycleStop).allowed);
  }
  // And it is the only action nobody needs to log in for.
  for (const ActionRule& rule : ActionRules()) {
    EXPECT_EQ(Decide(std::nullopt, rule.action).allowed, rule.action == Action::CycleStop)
        << rule.caption;
  }
}

TEST(RolesTest, EachActionHasItsOwnRuleInOrder) {
  std::set<Action> seen;
  for (std::size_t i = 0; i < ActionRules().size(); ++i) {
    const ActionRule& rule = ActionRules()[i];
    EXPECT_EQ(static_cast<std::size_t>(rule.action), i) << rule.caption;
    EXPECT_EQ(&RuleOf(rule.action), &rule);
    seen.insert(rule.action);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(Action::Administer) + 1);
}

TEST(RolesTest, RoleNamesReadBack) {
  for (const Role role : {Role::Operator, Role::Setter, Role::Engineer}) {
    EXPECT_EQ(RoleFromName(RoleName(role)), role);
  }
  EXPECT_EQ(RoleFromName("Operator"), std::nullopt);
  EXPECT_EQ(RoleFromName("admin"), std::nullopt);
}

}  // namespace
}  // namespace windrel::operators
