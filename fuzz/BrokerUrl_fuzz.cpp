// The broker's address as typed into PlantBroker (or set with windrelctl).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "BrokerUrl.h"
#include "FuzzCheck.h"

using namespace windrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
  const std::string_view text(reinterpret_cast<const char*>(input), length);
  plant::BrokerUrl url;
  const Status parsed = plant::ParseBrokerUrl(text, url);
  if (!parsed) {
    FUZZ_CHECK(!parsed.Reason().empty());
    return 0;
  }
  FUZZ_CHECK(!url.host.empty());
  FUZZ_CHECK(url.port >= 1 && url.port <= 65535);
  // What the station writes back names the same broker.
  plant::BrokerUrl again;
  FUZZ_CHECK(plant::ParseBrokerUrl(url.Text(), again));
  FUZZ_CHECK(again.host == url.host && again.port == url.port && again.tls == url.tls);
  return 0;
}
