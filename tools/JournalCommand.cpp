// windrelctl journal: the production journal's coils and events, off the machine, as a table,
// CSV or JSON lines, and the exact recipe a coil was wound from.
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandFailure.h"
#include "Commands.h"
#include "FileReplace.h"
#include "JournalArguments.h"
#include "JournalFormat.h"
#include "JournalReader.h"
#include "JournalWriter.h"

namespace windrel::tools {

namespace {

using journal::JournalReader;
using journal::RecordWriter;
using journal::TextForm;

// Lists are read this many records at a time, so a journal of years never sits in memory.
constexpr int PAGE_SIZE = 500;

// One instance holds every journal subcommand's option texts as typed; the callbacks read them
// into filters only after parsing.
struct JournalArgs {
  std::string journal;
  bool journalGiven = false;  // an empty --journal is not the option left out
  std::string since;
  std::string until;
  std::string recipe;
  std::string outcome;
  std::string kind;
  std::string coil;
  // The default shown in --help through capture_default_str.
  std::string format = "table";
  std::string number;
  std::string out;
};

// A bad argument exits with 2, so scripts can tell it from a failed operation.
int Refuse(const char* command, const Status& refusal) {
  return ReportFailure("journal", command, refusal, EXIT_BAD_ARGUMENT);
}

// An operation that failed exits with 1.
int Fail(const char* command, const Status& failure) {
  return ReportFailure("journal", command, failure, EXIT_FAILED);
}

// A closed pipe or a full disk behind standard output is a failure, not a short list.
int Finished(const char* command) {
  // Flushing first makes a write error on buffered output show up in the stream's state.
  std::cout.flush();
  return std::cout ? EXIT_OK : Fail(command, Status::Failure("cannot write to standard output"));
}

// Refuses an empty --journal before anything else is read; the journal is opened after the
// other arguments are checked.
Status CheckJournalPath(const JournalArgs& args) {
  return CheckJournalOption(args.journalGiven, args.journal);
}

Status OpenJournal(const JournalArgs& args, JournalReader& reader) {
  // --journal was checked to be non-empty when given; otherwise the default path is used.
  return reader.Open(args.journalGiven ? args.journal : journal::DefaultJournalPath());
}

// The journal's identity as the table form and `show` tell it.
std::string IdentityText(const std::string& journal) {
  // An empty identity means the journal has none yet.
  return journal.empty() ? "none yet (the station gives the journal one when it next opens it)"
                         : journal;
}

// A table's first line: its records' journal, which the table's lines leave out.
void WriteTableJournal(const JournalReader& reader, TextForm form) {
  if (form == TextForm::Table) std::cout << "journal: " << IdentityText(reader.Journal()) << '\n';
}

int ListCoils(const JournalArgs& args) {
  journal::CoilFilter filter;
  TextForm form = TextForm::Table;
  // All five checks run while the list is built; the loop then refuses with the first failure in
  // this order, so an empty --journal is reported ahead of the others.
  for (const Status& read :
       {CheckJournalPath(args), ReadSince(args.since, filter.since),
        ReadUntil(args.until, filter.until), ReadOutcome(args.outcome, filter.outcome),
        ReadTextForm(args.format, form)}) {
    if (!read) return Refuse("coils", read);
  }
  // The recipe name is taken as given, without a check.
  filter.recipe = args.recipe;

  JournalReader reader;
  if (Status opened = OpenJournal(args, reader); !opened) return Fail("coils", opened);
  WriteTableJournal(reader, form);
  RecordWriter writer(std::cout, form, journal::CoilColumns());
  std::vector<journal::CoilRecord> page;
  // below is 0 for the first page, then the number of the last record read; a page shorter than
  // PAGE_SIZE is the last, so 1200 coils are read as 500, 500 and 200, and page.back() is only
  // used on a full page.
  for (std::int64_t below = 0;; below = page.back().number) {
    if (Status read = reader.Coils(filter, below, PAGE_SIZE, page); !read) {
      return Fail("coils", read);
    }
    for (const journal::CoilRecord& coil : page) writer.Write(journal::CoilValues(coil));
    if (page.size() < PAGE_SIZE) break;
  }
  return Finished("coils");
}

// Hands the events the filter selects to `each`, a page at a time, newest first.
Status ForEventPages(const JournalReader& reader, const journal::EventFilter& filter,
                     const std::function<void(const std::vector<journal::EventRecord>&)>& each) {
  std::vector<journal::EventRecord> page;
  // The same paging by event id; an empty page is not handed to each, so each always gets at least
  // one record.
  for (std::int64_t below = 0;; below = page.back().id) {
    if (Status read = reader.Events(filter, below, PAGE_SIZE, page); !read) return read;
    if (!page.empty()) each(page);
    if (page.size() < PAGE_SIZE) return Status::Ok();
  }
}

int ListEvents(const JournalArgs& args) {
  journal::EventFilter filter;
  TextForm form = TextForm::Table;
  for (const Status& read :
       {CheckJournalPath(args), ReadSince(args.since, filter.since),
        ReadUntil(args.until, filter.until), ReadEventKind(args.kind, filter.kind),
        ReadTextForm(args.format, form)}) {
    if (!read) return Refuse("events", read);
  }
  // --coil is checked only when given, after the common checks.
  if (!args.coil.empty()) {
    std::int64_t coil = 0;
    if (Status read = ReadCoilNumber("--coil", args.coil, coil); !read) {
      return Refuse("events", read);
    }
    filter.coil = coil;
  }

  JournalReader reader;
  if (Status opened = OpenJournal(args, reader); !opened) return Fail("events", opened);
  WriteTableJournal(reader, form);
  RecordWriter writer(std::cout, form, journal::EventColumns());
  const Status written = ForEventPages(reader, filter, [&writer](const auto& page) {
    for (const journal::EventRecord& event : page) writer.Write(journal::EventValues(event));
  });
  // A failed page read wins over the output check, since it returns before Finished.
  return written ? Finished("events") : Fail("events", written);
}

// One coil: its fields under the contract's names, its cycle steps, then its events.
int ShowCoil(const JournalArgs& args) {
  std::int64_t number = 0;
  for (const Status& read :
       {CheckJournalPath(args), ReadCoilNumber("coil number", args.number, number)}) {
    if (!read) return Refuse("show", read);
  }
  JournalReader reader;
  if (Status opened = OpenJournal(args, reader); !opened) return Fail("show", opened);
  journal::CoilRecord coil;
  if (Status found = reader.Coil(number, coil); !found) return Fail("show", found);

  const std::vector<std::string>& columns = journal::CoilColumns();
  std::vector<std::string> values = journal::CoilValues(coil);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Identity columns get their readable text, so an empty identity prints the "none yet"
    // sentence.
    if (journal::KindOfColumn(columns[i]) == journal::ColumnKind::Identity) {
      values[i] = IdentityText(values[i]);
    }
  }
  std::size_t width = 0;
  // The width is the longest column name plus its colon, so the values line up.
  for (const std::string& column : columns) width = std::max(width, column.size() + 1);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string line = columns[i] + ":";
    line.resize(width, ' ');
    line += " " + values[i];
    // Trailing spaces are cut, so a column with an empty value prints only "name:".
    line.erase(line.find_last_not_of(' ') + 1);
    std::cout << line << '\n';
  }

  // Prints " none" on the same line when the coil has no marks.
  std::cout << "\nmarks:" << (coil.marks.empty() ? " none" : "") << '\n';
  for (const journal::CoilMarkRecord& mark : coil.marks) {
    std::cout << "  " << journal::IsoTime(mark.time) << "  " << journal::CoilMarkName(mark.kind)
              << '\n';
  }

  std::cout << "\nevents:";
  journal::EventFilter filter;
  filter.coil = number;
  // The table's heading waits for the first event, so that a coil without any says "none".
  std::optional<RecordWriter> writer;
  const Status written = ForEventPages(reader, filter, [&writer](const auto& page) {
    if (!writer) {
      std::cout << '\n';
      writer.emplace(std::cout, TextForm::Table, journal::EventColumns());
    }
    for (const journal::EventRecord& event : page) writer->Write(journal::EventValues(event));
  });
  if (!written) return Fail("show", written);
  // A writer never made means the coil had no events.
  if (!writer) std::cout << " none\n";
  return Finished("show");
}

int WriteRecipe(const JournalArgs& args) {
  std::int64_t number = 0;
  for (const Status& read :
       {CheckJournalPath(args), ReadCoilNumber("coil number", args.number, number)}) {
    if (!read) return Refuse("recipe", read);
  }
  JournalReader reader;
  if (Status opened = OpenJournal(args, reader); !opened) return Fail("recipe", opened);
  // Receives the recipe file's bytes as the journal kept them.
  std::vector<std::byte> krm;
  if (Status read = reader.Recipe(number, krm); !read) return Fail("recipe", read);
  // A failed write exits with EXIT_FAILED through Finish.
  return Finish("journal", "recipe", ReplaceFileSafely(args.out, krm));
}

void AddJournalOption(CLI::App* command, JournalArgs& args) {
  // each runs for every value given, so journalGiven is set even for an empty value, which
  // CheckJournalOption needs to refuse it.
  command
      ->add_option("--journal", args.journal,
                   "Journal file (default: $WINDREL_JOURNAL or journal.db beside the settings "
                   "store)")
      ->each([&args](const std::string&) { args.journalGiven = true; });
}

void AddTimeOptions(CLI::App* command, JournalArgs& args, const char* what) {
  command->add_option("--since", args.since,
                      std::string("Only ") + what + " at or after DATE (a day or a time)");
  command->add_option(
      "--until", args.until,
      std::string("Only ") + what +
          " before DATE; a day counts whole (--until 2026-03-31 includes the 31st)");
}

void AddFormatOption(CLI::App* command, JournalArgs& args) {
  // capture_default_str shows "table" as the default in --help.
  command
      ->add_option("--format", args.format,
                   "table, csv (a header line) or json (one object "
                   "per line)")
      ->capture_default_str();
}

// Lists the column names, which are also the CSV header and the JSON members.
std::string ColumnsFooter(const std::vector<std::string>& columns) {
  std::string footer = "Columns (CSV header and JSON members):";
  for (const std::string& column : columns) footer += " " + column;
  return footer +
         "\nTimes are ISO 8601 with the local offset. A DATE is a day (2026-03-01, local "
         "midnight) or a time (2026-03-01T14:03, optionally with seconds and Z or +01:00). "
         "journal is the journal file's identity; the table shows it once, above its heading.";
}

}  // namespace

void AddJournalCommands(CLI::App& app, int& status) {
  // One JournalArgs shared by all four subcommands; each callback keeps it alive, and since
  // exactly one subcommand runs, shared fields such as number are filled only by that subcommand's
  // options.
  auto args = std::make_shared<JournalArgs>();
  CLI::App* group = app.add_subcommand("journal", "The production journal: coils and events");
  // Exactly one journal command must be given.
  group->require_subcommand(1);

  CLI::App* coils =
      group->add_subcommand("coils", "List the coils, newest first, as the filters select them");
  AddJournalOption(coils, *args);
  AddTimeOptions(coils, *args, "coils started");
  coils->add_option("--recipe", args->recipe, "Only coils wound from the recipe of this name");
  coils->add_option("--outcome", args->outcome,
                    "Only coils that ended so: running, completed, abandoned or interrupted");
  AddFormatOption(coils, *args);
  coils->footer(ColumnsFooter(journal::CoilColumns()));
  // status is captured by reference and must outlive parsing.
  coils->callback([args, &status] { status = ListCoils(*args); });

  CLI::App* events =
      group->add_subcommand("events", "List the events, newest first, as the filters select them");
  AddJournalOption(events, *args);
  AddTimeOptions(events, *args, "events that happened");
  events->add_option("--kind", args->kind,
                     "Only events of this kind: link, drive_error, stale_row, message, command, "
                     "login, settings, associations, recipe or station");
  events->add_option("--coil", args->coil, "Only events during coil N");
  AddFormatOption(events, *args);
  events->footer(ColumnsFooter(journal::EventColumns()));
  events->callback([args, &status] { status = ListEvents(*args); });

  CLI::App* show =
      group->add_subcommand("show", "Show one coil: its fields, its cycle steps and its events");
  AddJournalOption(show, *args);
  // Kept as text and checked by ReadCoilNumber in the callback, so a bad number gets the journal's
  // refusal form.
  show->add_option("N", args->number, "Coil number")->required();
  show->callback([args, &status] { status = ShowCoil(*args); });

  CLI::App* recipe = group->add_subcommand(
      "recipe", "Write the exact recipe file coil N was wound from (replaced whole or not at all)");
  AddJournalOption(recipe, *args);
  recipe->add_option("N", args->number, "Coil number")->required();
  // OUT must be given; an empty path is left for ReplaceFileSafely to refuse.
  recipe->add_option("OUT", args->out, "Recipe file to write (.krm)")->required();
  recipe->callback([args, &status] { status = WriteRecipe(*args); });
}

}  // namespace windrel::tools
