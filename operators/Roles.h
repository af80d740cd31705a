// Who may do what at the station: the roles, the actions the window gates, and the one table of
// the least role each action needs. Everything that refuses a touch asks here, so the README's
// table and the station can never disagree.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace windrel::operators {

// Ordered: each role may do all that the roles before it may.
enum class Role { Operator = 1, Setter = 2, Engineer = 3 };

std::string_view RoleName(Role role);  // "operator", "setter", "engineer"
std::optional<Role> RoleFromName(std::string_view name);

enum class Action {
  CycleStop,
  ChooseCoil,
  RunCoil,
  CycleStart,
  CycleResume,
  Home,
  Jog,
  AutoManual,
  AnswerMessage,
  EditRecipe,
  EditSetup,
  SaveCoil,
  DeleteCoil,
  ResetCounter,
  Administer,
};

struct ActionRule {
  Action action;
  // What the operator reads for it, as the refusal names it.
  const char* caption;
  // The least role it needs; none for an action that is never refused.
  std::optional<Role> least;
};

// Every action of the enum, once, in the enum's order.
std::span<const ActionRule> ActionRules();
const ActionRule& RuleOf(Action action);

struct Decision {
  bool allowed = false;
  std::string reason;  // why not, naming the role it needs; empty when allowed
};

// `who` is the role logged in, none when nobody is.
Decision Decide(std::optional<Role> who, Action action);

}  // namespace windrel::operators
