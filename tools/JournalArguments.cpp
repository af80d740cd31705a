/*
 * Reads the text of each journal argument into its filter value and returns a Status whose failure
 * names the option, quotes the text and says what it accepts. An empty text skips the optional
 * filters; the format and the coil number have no such skip. Both times go through ReadTime with
 * their own parser, and the accepted names of an enumeration are listed by NamesOf.
 */
#include "JournalArguments.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "QuotedText.h"

namespace windrel::tools {

namespace {

constexpr const char* DATE_FORMS =
    "an ISO 8601 day or time, such as 2026-03-01, 2026-03-01T14:03 or 2026-03-01T14:03:07+01:00";

// "a, b or c" of the names a lookup knows, found by walking the enumeration from its first
// value to the first one without a name.
template <typename Enum>
std::string NamesOf(std::string_view (*name_of)(Enum)) {
  std::vector<std::string_view> names;
  // The walk stops at the first value without a name, so only names numbered from 0 without a gap
  // are listed.
  for (int i = 0; !name_of(static_cast<Enum>(i)).empty(); ++i) {
    names.push_back(name_of(static_cast<Enum>(i)));
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Before the last name comes " or " and before the others ", ", so three names a, b and c give
    // "a, b or c".
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

Status ReadTime(const char* option, const std::string& text,
                std::optional<journal::Time> (*parse)(std::string_view),
                std::optional<journal::Time>& time) {
  // An empty text leaves time as it was.
  if (text.empty()) return Status::Ok();
  // A text that does not parse leaves time empty before the failure is returned.
  time = parse(text);
  if (time) return Status::Ok();
  return Status::Failure(std::string(option) + " " + QuotedText(text) + " is not " + DATE_FORMS);
}

}  // namespace

Status ReadSince(const std::string& text, std::optional<journal::Time>& since) {
  return ReadTime("--since", text, journal::ParseIsoTime, since);
}

Status ReadUntil(const std::string& text, std::optional<journal::Time>& until) {
  return ReadTime("--until", text, journal::ParseIsoUntil, until);
}

Status ReadOutcome(const std::string& text, std::optional<journal::Outcome>& outcome) {
  if (text.empty()) return Status::Ok();
  outcome = journal::OutcomeFromName(text);
  if (outcome) return Status::Ok();
  return Status::Failure("--outcome " + QuotedText(text) + " is not one of " +
                         NamesOf(journal::OutcomeName));
}

Status ReadEventKind(const std::string& text, std::optional<journal::EventKind>& kind) {
  if (text.empty()) return Status::Ok();
  kind = journal::EventKindFromName(text);
  if (kind) return Status::Ok();
  return Status::Failure("--kind " + QuotedText(text) + " is not one of " +
                         NamesOf(journal::EventKindName));
}

Status ReadTextForm(const std::string& text, journal::TextForm& form) {
  const auto read = journal::TextFormFromName(text);
  if (!read) {
    return Status::Failure("--format " + QuotedText(text) + " is not one of table, csv or json");
  }
  form = *read;
  return Status::Ok();
}

Status CheckJournalOption(bool given, const std::string& text) {
  if (!given || !text.empty()) return Status::Ok();
  return Status::Failure(
      "--journal \"\" names no file; leave the option out for the default journal");
}

Status ReadCoilNumber(const std::string& what, const std::string& text, std::int64_t& number) {
  std::int64_t value = 0;
  // from_chars takes no leading space or '+'; the end check refuses trailing text such as "12a",
  // value < 1 refuses 0 and negatives, and an overflow reports an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    return Status::Failure(what + " " + QuotedText(text) + " is not a whole number of 1 or more");
  }
  number = value;
  return Status::Ok();
}

}  // namespace windrel::tools
