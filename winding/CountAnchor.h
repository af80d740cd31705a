// Where the coil counters were last compared with the production journal: the journal's newest
// coil then (its number and start, which tell a replaced journal from the same one) and the coils
// counted since. Saved with the counters, in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace windrel {

struct CountAnchor {
  std::int64_t coil = 0;     // 0: the journal held no coil
  std::int64_t started = 0;  // the coil's start, milliseconds since 1970 UTC
  std::int32_t countedSince = 0;

  bool operator==(const CountAnchor&) const = default;
};

// "coil started countedSince", as the store keeps it.
std::string AnchorText(const CountAnchor& anchor);
// std::nullopt for anything but three integers with a coil and a count not below 0.
std::optional<CountAnchor> ParseAnchor(const std::string& text);

}  // namespace windrel
