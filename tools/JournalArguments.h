// The texts of `windrelctl journal`'s arguments read into the journal's filters, each checked
// before the journal is opened; a refusal names the argument and the values it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "JournalFormat.h"
#include "Status.h"

namespace windrel::tools {

// An empty text is an argument not given and leaves the value as it is.
Status ReadSince(const std::string& text, std::optional<journal::Time>& since);
// A day counts whole: --until 2026-03-31 includes the 31st.
Status ReadUntil(const std::string& text, std::optional<journal::Time>& until);
Status ReadOutcome(const std::string& text, std::optional<journal::Outcome>& outcome);
Status ReadEventKind(const std::string& text, std::optional<journal::EventKind>& kind);
Status ReadTextForm(const std::string& text, journal::TextForm& form);
// A --journal given must name a file: an empty one is refused rather than read as the default.
Status CheckJournalOption(bool given, const std::string& text);
// `what` names the argument in the refusal ("coil number", "--coil"); an empty text is refused.
Status ReadCoilNumber(const std::string& what, const std::string& text, std::int64_t& number);

}  // namespace windrel::tools
