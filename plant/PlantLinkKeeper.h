// The station's plant link through the administrator's changes and the station's close. At most
// one link runs at a time: a change stops the link running and only then starts the next, so
// that the broker never sees two sessions of the station's id at once (they would throw each
// other off, and the old one's `offline` could land after the new one's `online`). Stopping a
// link may take seconds (its goodbye to a slow broker, a name lookup it waits for), so that work
// runs on a thread of the keeper's own: the window's thread, which asks for a change, never
// waits for the network.
//
// Everything a link tells the station (its state, a recipe saved, its journal entries) passes
// through the keeper, which passes nothing on once Close has returned, even while a link is
// still ending on the keeper's thread: a close that did not wait for a hung name lookup leaves
// nothing running that could reach a station already gone.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "PlantLink.h"
#include "PlantLinkState.h"

namespace windrel::plant {

class PlantLinkKeeper {
 public:
  // The state of the link as the station should show it now; on any thread.
  using Told = std::function<void(const PlantLinkState& state)>;
  // The link running from now on (none while a change is under way); on the keeper's thread.
  using LinkChanged = std::function<void(std::shared_ptr<PlantLink> link)>;
  // For tests: called on the keeper's thread as its very last step, after a Close that did not
  // wait for it as well.
  using ThreadEnded = std::function<void()>;

  PlantLinkKeeper(Told told, LinkChanged changed, ThreadEnded ended = {});
  ~PlantLinkKeeper();  // closes, within CLOSE_BOUND, when Close was not called
  PlantLinkKeeper(const PlantLinkKeeper&) = delete;
  PlantLinkKeeper& operator=(const PlantLinkKeeper&) = delete;

  // How long a close waits for the link by default: the session's goodbye to a broker that is
  // slow to acknowledge `offline` fits in it, a name lookup that hangs does not.
  static constexpr std::chrono::milliseconds CLOSE_BOUND{2500};

  // Returns at once. The link running now stops and, once it has, a link of `options` starts;
  // a change asked meanwhile replaces this one. From now on its state reads Connecting (Off
  // without a broker). The keeper sets `options.stateChanged` itself; `options.recipeSaved`
  // and `options.journal` are reached only while the keeper is open.
  void Start(PlantLinkOptions options);
  // Returns at once. The link running now stops and none follows; `state` is told (Off, or
  // Refused with why the settings make no link).
  void Stop(const PlantLinkState& state);
  // Stops the link and waits for it at most `bound`; true when it ended within it. Whether or
  // not it did, nothing more is told, journaled or handed on from the link once this returns,
  // and the keeper takes no more changes. Called again, it only answers as it did.
  bool Close(std::chrono::milliseconds bound = CLOSE_BOUND);

  // The link running now; none while a change is under way or after the close. Any thread.
  std::shared_ptr<PlantLink> Link() const;

 private:
  struct Core;

  // Shared with the keeper's thread, which outlives the keeper after a Close that did not wait.
  std::shared_ptr<Core> core_;
  bool closed_ = false;
  bool closedInTime_ = false;
};

}  // namespace windrel::plant
