// windrelctl operators: the people who may log in at the station, their roles, PINs and badges.
// A PIN and a badge code are read from standard input, never from the command line, where any
// user of the machine could read them in the process list.
#include <sodium.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CommandFailure.h"
#include "Commands.h"
#include "JournalFormat.h"
#include "OperatorStore.h"
#include "QuotedText.h"
#include "RegistryOption.h"
#include "RegistryStore.h"
#include "SecretLine.h"

namespace windrel::tools {

namespace {

using operators::OperatorRecord;
using operators::Role;

// One instance is shared by every operators subcommand, and CLI11 fills only the fields of the
// subcommand given; format is used only by list and badge only by add.
struct OperatorsArgs {
  std::string registry;
  std::string name;
  std::string role;
  std::string format = "table";
  bool badge = false;
};

// Keeps a secret out of memory once it is hashed.
struct Secret {
  std::string text;
  // sodium_memzero clears the size() bytes of text when the Secret goes out of scope, on every
  // return path of the command that holds it.
  ~Secret() { sodium_memzero(text.data(), text.size()); }
};

// Reads and checks one PIN line. A PIN that fails CheckPin is refused before any second prompt,
// and only a terminal is asked for the PIN again and compared, so a script pipes the PIN once.
Status ReadPin(Secret& pin) {
  if (!ReadSecretLine("PIN (4 to 12 digits): ", pin.text)) {
    return Status::Failure("no PIN on standard input (one line expected)");
  }
  if (Status checked = operators::CheckPin(pin.text); !checked) return checked;
  if (InputIsTerminal()) {
    Secret again;
    if (!ReadSecretLine("The PIN again: ", again.text) || again.text != pin.text) {
      return Status::Failure("the two PINs typed differ; nothing was changed");
    }
  }
  return Status::Ok();
}

Status ReadBadge(Secret& badge) {
  // The badge is the next line of standard input, so it is read only after ReadPin has taken the
  // PIN line.
  if (!ReadSecretLine("Badge (scan it): ", badge.text)) {
    return Status::Failure("no badge code on standard input (the line after the PIN)");
  }
  return operators::CheckBadge(badge.text);
}

int Add(const OperatorsArgs& args) {
  // RoleFromName is dereferenced without a check; the IsMember check set in AddRole lets only its
  // three role names reach here.
  const Role role = *operators::RoleFromName(args.role);
  Secret pin;
  Secret badge;
  // Both elements of the braced list are evaluated, left to right, before the loop. The PIN is
  // therefore read even when the name is bad, and the name's failure is the one reported.
  for (Status read : {operators::CheckOperatorName(args.name), ReadPin(pin)}) {
    if (!read) return ReportFailure("operators", "add", read, EXIT_BAD_ARGUMENT);
  }
  if (args.badge) {
    if (Status read = ReadBadge(badge); !read) {
      return ReportFailure("operators", "add", read, EXIT_BAD_ARGUMENT);
    }
  }
  // The store is built only after the name, PIN and any badge have passed, so bad input returns
  // before it.
  RegistryStore store(RegistryPathOrDefault(args.registry));
  std::optional<std::string_view> code;
  // code points into badge.text, which lives until Add returns, past AddOperator; without --badge
  // it stays empty.
  if (args.badge) code = badge.text;
  const Status added = operators::AddOperator(store, args.name, role, pin.text, code);
  if (added) {
    std::cout << "Operator " << args.name << " added as " << operators::RoleName(role)
              << (args.badge ? ", with a badge" : "") << ".\n";
  }
  return Finish("operators", "add", added);
}

int List(const OperatorsArgs& args) {
  // The format is checked here rather than by CLI11, so a bad --format exits with
  // EXIT_BAD_ARGUMENT before the store is opened.
  const auto form = journal::TextFormFromName(args.format);
  if (!form) {
    return ReportFailure("operators", "list",
                         Status::Failure("--format " + QuotedText(args.format) +
                                         " is not one of table, csv or json"),
                         EXIT_BAD_ARGUMENT);
  }
  RegistryStore store(RegistryPathOrDefault(args.registry));
  std::vector<OperatorRecord> all;
  if (Status listed = operators::ListOperators(store, all); !listed) {
    return ReportFailure("operators", "list", listed);
  }
  journal::RecordWriter writer(std::cout, *form, {"name", "role", "badge"});
  for (const OperatorRecord& record : all) {
    // Only whether a badge hash is stored is shown, as yes or no; the hash itself is not printed.
    writer.Write({record.name, std::string(operators::RoleName(record.role)),
                  record.badgeHash.empty() ? "no" : "yes"});
  }
  return EXIT_OK;
}

int Remove(const OperatorsArgs& args) {
  RegistryStore store(RegistryPathOrDefault(args.registry));
  return Finish("operators", "remove", operators::RemoveOperator(store, args.name));
}

int SetRole(const OperatorsArgs& args) {
  RegistryStore store(RegistryPathOrDefault(args.registry));
  return Finish("operators", "set-role",
                operators::SetOperatorRole(store, args.name, *operators::RoleFromName(args.role)));
}

int SetPin(const OperatorsArgs& args) {
  Secret pin;
  // As in Add, the PIN is read and checked before the store is built.
  if (Status read = ReadPin(pin); !read) {
    return ReportFailure("operators", "set-pin", read, EXIT_BAD_ARGUMENT);
  }
  RegistryStore store(RegistryPathOrDefault(args.registry));
  return Finish("operators", "set-pin", operators::SetOperatorPin(store, args.name, pin.text));
}

void AddName(CLI::App* command, OperatorsArgs& args) {
  command->add_option("NAME", args.name, "The operator's name")->required();
}

// how is "--role" for add and the positional "ROLE" for set-role; this IsMember check is what lets
// Add and SetRole dereference RoleFromName unchecked.
CLI::Option* AddRole(CLI::App* command, OperatorsArgs& args, const char* how) {
  return command->add_option(how, args.role, "operator, setter or engineer")
      ->required()
      ->check(CLI::IsMember({"operator", "setter", "engineer"}));
}

}  // namespace

void AddOperatorsCommands(CLI::App& app, int& status) {
  // One args object serves all subcommands. Each callback holds a copy of the shared_ptr, so args
  // outlives this function, and captures status by reference, so the caller's int must outlive
  // parsing.
  auto args = std::make_shared<OperatorsArgs>();
  CLI::App* group = app.add_subcommand("operators", "The operators who may log in at the station");
  // Exactly one of add, list, remove, set-role or set-pin must follow operators.
  group->require_subcommand(1);

  CLI::App* add = group->add_subcommand(
      "add",
      "Add an operator; the PIN (4 to 12 digits) is read as one line from standard input, asked "
      "twice on a terminal, and with --badge the badge code as the next line");
  AddRegistryOption(add, args->registry);
  AddName(add, *args);
  AddRole(add, *args, "--role");
  add->add_flag("--badge", args->badge, "Read a badge code after the PIN");
  add->callback([args, &status] { status = Add(*args); });

  CLI::App* list = group->add_subcommand("list", "List the operators (never a PIN or a badge)");
  AddRegistryOption(list, args->registry);
  list->add_option("--format", args->format, "table, csv or json");
  list->callback([args, &status] { status = List(*args); });

  CLI::App* remove = group->add_subcommand("remove", "Remove an operator");
  AddRegistryOption(remove, args->registry);
  AddName(remove, *args);
  remove->callback([args, &status] { status = Remove(*args); });

  CLI::App* role = group->add_subcommand("set-role", "Give an operator another role");
  AddRegistryOption(role, args->registry);
  AddName(role, *args);
  AddRole(role, *args, "ROLE");
  role->callback([args, &status] { status = SetRole(*args); });

  CLI::App* pin = group->add_subcommand(
      "set-pin", "Give an operator a new PIN, read as add reads it from standard input");
  AddRegistryOption(pin, args->registry);
  AddName(pin, *args);
  pin->callback([args, &status] { status = SetPin(*args); });
}

}  // namespace windrel::tools
