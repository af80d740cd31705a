// The journal's troubles on their way to the operator: told before the window is there they
// wait for it, told while it is there they are queued onto its thread (never shown on the
// teller's), and told after it is gone they are not handed to it.
#include "MessageRelay.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QueuedUi.h"

namespace windrel {
namespace {

struct Shown final : MessageSink {
  std::vector<std::string> texts;
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
};

TEST(MessageRelay, MessagesWaitForTheWindowAndReachItOnlyThroughItsQueue) {
  MessageRelay relay;
  rig::QueuedUi ui;
  Shown shown;
  relay.Tell("journal moved aside");
  relay.Attach(ui, shown);
  std::thread writer([&relay] { relay.Tell("disk full"); });
  writer.join();
  // Nothing is shown until the window's thread runs what was queued.
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(ui.RunPending(), 2);
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"journal moved aside", "disk full"}));

  relay.Detach();
  relay.Tell("written at last");
  EXPECT_EQ(ui.Queued(), 0);
  EXPECT_EQ(shown.texts.size(), 2u);
}

}  // namespace
}  // namespace windrel
