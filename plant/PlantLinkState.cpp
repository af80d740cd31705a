/*
 * Turns a link state into the status line's words; Online with a reason reads as refused, the same
 * case Trouble counts as trouble.
 */
#include "PlantLinkState.h"

namespace windrel::plant {

std::string PlantLinkStatusText(const PlantLinkState& state) {
  switch (state.kind) {
    case PlantLinkState::Kind::Off:
      return "Plant: off";
    case PlantLinkState::Kind::Connecting:
      return "Plant: connecting";
    case PlantLinkState::Kind::Online:
      return state.reason.empty() ? "Plant: online" : "Plant: refused (" + state.reason + ")";
    case PlantLinkState::Kind::Refused:
      return "Plant: refused (" + state.reason + ")";
    case PlantLinkState::Kind::Away:
      return "Plant: away (" + state.reason + ")";
  }
  // Reached only for a kind value outside the listed ones.
  return "Plant: off";
}

}  // namespace windrel::plant
