// windrelctl settings: the machine settings in the registry store, for commissioning.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "CommandFailure.h"
#include "Commands.h"
#include "HistoryLines.h"
#include "Passwords.h"
#include "PlantPassword.h"
#include "PlantSettingCheck.h"
#include "RegistryKeys.h"
#include "RegistryOption.h"
#include "RegistryStore.h"
#include "SettingTable.h"
#include "SettingValue.h"
#include "SettingsReport.h"
#include "SettingsTransfer.h"

namespace windrel::tools {

namespace {

struct SettingsArgs {
  std::string registry;
  std::string file;
  std::string name;
  std::string value;
  std::string kind;
};

// Every subcommand opens its store through this, so all of them resolve the registry option the
// same way.
std::string StorePath(const SettingsArgs& args) {
  return RegistryPathOrDefault(args.registry);
}

// The settings, then the production figures as `history show` prints them.
int Show(const SettingsArgs& args) {
  // The counters section is printed only when the settings report succeeded, and the status of
  // whichever step ran last is the one handed to Finish.
  RegistryStore store(StorePath(args));
  Status shown = WriteSettingsReport(store, std::cout);
  if (shown) {
    std::cout << "\n[" << COUNTERS_KEY << "]\n";
    shown = WriteHistoryLines(store, std::cout, "  ");
  }
  return Finish("settings", "show", shown);
}

int Export(const SettingsArgs& args) {
  RegistryStore store(StorePath(args));
  return Finish("settings", "export", ExportStoredAssociations(store, args.file));
}

// Said on standard output when a command had to write the whole record.
void TellWholeRecord(bool whole_record) {
  // The store calls set `whole_record` when they had to write the full settings record instead of
  // changing single values.
  if (whole_record) {
    std::cout << "The station was not set up: the whole settings record was written, the other "
                 "values at their not-set-up defaults.\n";
  }
}

int Import(const SettingsArgs& args) {
  RegistryStore store(StorePath(args));
  bool whole_record = false;
  const Status imported = ImportAssociations(store, args.file, whole_record);
  // The notice is printed only when the import also succeeded, since `whole_record` can be set on
  // a run that then fails.
  TellWholeRecord(whole_record && imported);
  return Finish("settings", "import", imported);
}

int Set(const SettingsArgs& args) {
  RegValue value;
  // ParseSetting turns the name and text into one RegValue; the plant check runs only after a
  // successful parse, so the first failure is the one reported.
  Status parsed = ParseSetting(args.name, args.value, value);
  // The plant link's texts are checked as the link will read them.
  if (parsed) parsed = plant::CheckPlantSetting(args.name, args.value);
  // Bad input ends here with EXIT_BAD_ARGUMENT before the store is opened, so the registry is left
  // untouched.
  if (!parsed) return ReportFailure("settings", "set", parsed, EXIT_BAD_ARGUMENT);
  RegistryStore store(StorePath(args));
  bool whole_record = false;
  // The single parsed value is passed as a span of one element.
  const Status stored = StoreSettingValues(store, std::span(&value, 1), whole_record);
  TellWholeRecord(whole_record && stored);
  return Finish("settings", "set", stored);
}

// One line from standard input; typing on a terminal is not echoed.
bool ReadSecretLine(std::string& line) {
  termios saved{};
  // Echo is switched off only when the terminal settings could be read, so `saved` is restored
  // only when it holds real settings; piped input gets no prompt at all.
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << "New password: " << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The operator's Enter was not echoed, so a newline is written to keep the next output on its
    // own line.
    std::cerr << '\n';
  }
  // getline drops only the '\n', so a line typed as "abc\r\n" would otherwise keep its '\r'; it
  // becomes "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An empty line still counts as read; only end of input gives false.
  return read;
}

int SetPasswordCommand(const SettingsArgs& args) {
  std::string word;
  if (!ReadSecretLine(word)) {
    return ReportFailure("settings", "set-password",
                         Status::Failure("no password on standard input (one line expected)"),
                         EXIT_BAD_ARGUMENT);
  }
  // The plant password does not open the RegistryStore: it lives in its own file found from the
  // store path.
  if (args.kind == "plant") {
    // Sent to the broker as it is, so kept in the clear in a private file, not hashed.
    const Status stored = PlantPassword::BesideStore(StorePath(args)).Set(word);
    if (stored && word.empty()) std::cout << "The plant password is cleared.\n";
    return Finish("settings", "set-password", stored);
  }
  // The IsMember check on KIND allows only admin, exit and plant, so anything that is not admin
  // here is exit.
  const PasswordKind kind = args.kind == "admin" ? PasswordKind::Admin : PasswordKind::Exit;
  RegistryStore store(StorePath(args));
  return Finish("settings", "set-password", SetPassword(store, kind, word));
}

// The settings `set` takes, each with what it means and the values it may take.
std::string SetHelp() {
  // Record settings are left out because `set` does not store them; each name is padded to at
  // least 18 columns and always gets one trailing space, so "SPEED" becomes 18 characters and a
  // 20-character name becomes 21.
  std::string help = "Settings:\n";
  for (const SettingDescription& setting : SETTINGS) {
    if (setting.kind == SettingKind::Record) continue;
    std::string name = setting.name;
    name.resize(std::max<std::size_t>(18, name.size() + 1), ' ');
    help += "  " + name + SettingHelp(setting) + "\n";
  }
  return help;
}

}  // namespace

// All subcommands share one SettingsArgs through the shared pointer; the parser runs only the
// chosen subcommand's callback, which writes its exit code into `status`, a reference that main
// reads after parsing.
void AddSettingsCommands(CLI::App& app, int& status) {
  auto args = std::make_shared<SettingsArgs>();
  CLI::App* settings = app.add_subcommand("settings", "Machine settings of the station");
  // "settings" alone, with no subcommand, is a parse error.
  settings->require_subcommand(1);

  CLI::App* show = settings->add_subcommand(
      "show", "Show the stored settings, associations, password state and counters");
  AddRegistryOption(show, args->registry);
  show->callback([args, &status] { status = Show(*args); });

  CLI::App* exporter =
      settings->add_subcommand("export", "Write the stored associations to an export file");
  AddRegistryOption(exporter, args->registry);
  exporter->add_option("FILE", args->file, "Export file to write (6104 bytes)")->required();
  exporter->callback([args, &status] { status = Export(*args); });

  CLI::App* importer = settings->add_subcommand(
      "import", "Check the associations of an export file and store them with its talk delay");
  AddRegistryOption(importer, args->registry);
  importer->add_option("FILE", args->file, "Export file to read")->required();
  importer->callback([args, &status] { status = Import(*args); });

  CLI::App* set = settings->add_subcommand("set", "Store one setting (not CONTROL_DATA)");
  set->footer(SetHelp());
  AddRegistryOption(set, args->registry);
  set->add_option("NAME", args->name, "One of the settings below")->required();
  set->add_option("VALUE", args->value, "The new value")->required();
  set->callback([args, &status] { status = Set(*args); });

  CLI::App* password = settings->add_subcommand(
      "set-password",
      "Store a new admin, exit or plant password, read as one line from standard input (an empty "
      "line clears the plant password)");
  AddRegistryOption(password, args->registry);
  password->add_option("KIND", args->kind, "admin, exit or plant")
      ->required()
      ->check(CLI::IsMember({"admin", "exit", "plant"}));
  password->callback([args, &status] { status = SetPasswordCommand(*args); });
}

}  // namespace windrel::tools
