// A station's plant link in a process of its own, for the test that kills it: connects with a
// presence on TOPIC, prints "online" once the broker took the login, and waits to be killed.
//   plant_presence_child URL CLIENT_ID TOPIC
#include <unistd.h>

#include <cstdio>

#include "MqttSession.h"

int main(int argc, char** argv) {
  using namespace windrel::plant;
  if (argc != 4) {
    std::fprintf(stderr, "usage: plant_presence_child URL CLIENT_ID TOPIC\n");
    return 2;
  }
  SessionOptions options;
  if (!ParseBrokerUrl(argv[1], options.broker)) return 2;
  options.clientId = argv[2];
  options.keepAlive = std::chrono::seconds(5);
  options.presence = Presence{argv[3]};
  SessionCallbacks callbacks;
  callbacks.stateChanged = [](const PlantLinkState& state) {
    if (state.kind == PlantLinkState::Kind::Online) {
      std::printf("online\n");
      std::fflush(stdout);
    }
  };
  MqttSession session(options, callbacks);
  if (!session.Start()) return 1;
  // Until killed, or until the test's end of its stdin.
  char ignored = 0;
  while (read(STDIN_FILENO, &ignored, 1) > 0) {
  }
  return 0;
}
