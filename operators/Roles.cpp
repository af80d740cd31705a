/*
 * Maps roles to names and gives each action the least role it needs, then decides whether a role,
 * or nobody, may perform an action. RoleName, RoleFromName and RuleOf all index their arrays by
 * the enum's value, so both tables must stay in the enums' order. Roles are compared by their enum
 * values, which makes each role include the rights of those below it.
 */
#include "Roles.h"

#include <array>

namespace windrel::operators {

namespace {

// Indexed by the role's value minus one: Setter, which is 2, gives "setter".
constexpr std::array<std::string_view, 3> ROLE_NAMES = {"operator", "setter", "engineer"};

// Cycle Stop is never refused: whoever stands at the machine must be able to stop it.
const std::array<ActionRule, 15> RULES = {{
    {Action::CycleStop, "Cycle Stop", std::nullopt},
    {Action::ChooseCoil, "choosing a coil", Role::Operator},
    {Action::RunCoil, "RUN COIL", Role::Operator},
    {Action::CycleStart, "Cycle Start", Role::Operator},
    {Action::CycleResume, "Resume", Role::Operator},
    {Action::Home, "Home", Role::Operator},
    {Action::Jog, "jogging", Role::Operator},
    {Action::AutoManual, "Auto/Manual", Role::Operator},
    {Action::AnswerMessage, "answering a message", Role::Operator},
    {Action::EditRecipe, "editing the recipe", Role::Setter},
    {Action::EditSetup, "editing the coil set-up", Role::Setter},
    {Action::SaveCoil, "Save Coil", Role::Setter},
    {Action::DeleteCoil, "Delete Coil", Role::Setter},
    {Action::ResetCounter, "resetting the coil counter", Role::Setter},
    {Action::Administer, "the administrator's dialogs", Role::Engineer},
}};

// "an operator", "a setter", "an engineer"
std::string WithArticle(Role role) {
  const std::string_view name = RoleName(role);
  // Of the three names, only "operator" and "engineer" begin with a vowel, and those are the two
  // first letters tested here.
  return (name.front() == 'o' || name.front() == 'e' ? "an " : "a ") + std::string(name);
}

}  // namespace

std::string_view RoleName(Role role) {
  return ROLE_NAMES[static_cast<std::size_t>(role) - 1];
}

std::optional<Role> RoleFromName(std::string_view name) {
  for (std::size_t i = 0; i < ROLE_NAMES.size(); ++i) {
    if (name == ROLE_NAMES[i]) return static_cast<Role>(i + 1);
  }
  return std::nullopt;
}

std::span<const ActionRule> ActionRules() {
  return RULES;
}

const ActionRule& RuleOf(Action action) {
  // RULES is indexed by the action's value, so row i must hold Action i. EditRecipe is 9 and its
  // rule is the tenth row.
  return RULES[static_cast<std::size_t>(action)];
}

Decision Decide(std::optional<Role> who, Action action) {
  const ActionRule& rule = RuleOf(action);
  // A Setter asking for EditRecipe passes because 2 >= 2. Nobody asking for CycleStart gets "Cycle
  // Start needs an operator to log in". An Operator asking for Administer gets "the
  // administrator's dialogs needs an engineer; the operator logged in is an operator".
  if (!rule.least || (who && *who >= *rule.least)) return {true, {}};
  const std::string needs = std::string(rule.caption) + " needs " + WithArticle(*rule.least);
  if (!who) return {false, needs + " to log in"};
  return {false, needs + "; the operator logged in is " + WithArticle(*who)};
}

}  // namespace windrel::operators
