#include "CommandOutcome.h"

namespace windrel {

CommandOutcome OutcomeOf(const LinkResult& written) {
  switch (written.fault) {
    case DriveFault::None:
      return {};
    // The drive answered that it did not take the value, or the request never left the station.
    case DriveFault::NegativeAcknowledge:
      return {DriveActed::No, written.reason.empty() ? "refused by the drive"
                                                     : "refused by the drive: " + written.reason};
    case DriveFault::NoSuchParameter:
    case DriveFault::PortNotOpen:
    case DriveFault::DataTooLong:
      return {DriveActed::No, written.Describe()};
    // The request went out, or part of it did, and no answer says what the drive made of it.
    case DriveFault::WriteFailed:
    case DriveFault::NoReply:
    case DriveFault::WrongEcho:
    case DriveFault::BadBlockCheck:
    case DriveFault::BadReply:
      break;
  }
  return {DriveActed::Unknown, written.Describe()};
}

std::string CommandFailureMessage(const CommandWords& words, const CommandOutcome& outcome) {
  switch (outcome.acted) {
    case DriveActed::Yes:
    case DriveActed::Superseded:
    case DriveActed::Pending:
      break;
    case DriveActed::No:
      return std::string(words.name) + " did not take effect (" + outcome.reason + "). " +
             std::string(words.retry);
    case DriveActed::Unknown:
      return std::string(words.name) + " may not have reached the drive (" + outcome.reason +
             "). " + std::string(words.ifNotActed);
  }
  return {};
}

}  // namespace windrel
