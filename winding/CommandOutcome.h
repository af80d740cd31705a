// What became of an operator's command to the drive program (Cycle Start, Cycle Stop, Cycle
// Resume, Home, Auto/Manual), whose window state was switched at the touch. A write that went
// unanswered does not say whether the drive acted, so no command is ever sent again by the
// station: the operator is told, and where the drive is known not to have acted the window goes
// back to how it was before the touch.
#pragma once

#include <string>
#include <string_view>

#include "DriveLink.h"

namespace windrel {

enum class DriveActed {
  Yes,      // acknowledged, or a read-back shows the drive has it
  No,       // refused, never sent, or a read-back shows it was not carried out
  Unknown,  // the request went out and its answer was lost or garbled
  // Not sent: a Cycle Stop touched after this command reached the drive first, and a start or
  // resume behind it would set the machine going again. The window already shows the stop.
  Superseded,
  // Cycle Start's answer was lost and the drive shows no row yet: the next polls look again
  // before the window is told either way.
  Pending,
};

struct CommandOutcome {
  DriveActed acted = DriveActed::Yes;
  // Why the drive did not acknowledge, from the link's fault ("no reply", "refused by the
  // drive", "port not open: ...").
  std::string reason;

  bool operator==(const CommandOutcome&) const = default;
};

// From the answer to the command's write.
CommandOutcome OutcomeOf(const LinkResult& written);

// What the operator is told of a command that was not acknowledged.
struct CommandWords {
  std::string_view name;        // "Cycle Start"; the message's first words
  std::string_view retry;       // when the drive did not act: what to do now
  std::string_view ifNotActed;  // when that is not known: what to check and do
};

// The message for `outcome`; empty when the drive acted.
std::string CommandFailureMessage(const CommandWords& words, const CommandOutcome& outcome);

}  // namespace windrel
