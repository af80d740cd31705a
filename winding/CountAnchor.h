// Where the coil counters were last compared with the production journal: the journal (its
// identity, where it had one) and its newest coil then (its number and start, which tell a
// replaced journal from the same one where the identity is not known), and the coils counted
// since. Saved with the counters, in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace windrel {

struct CountAnchor {
  std::int64_t coil = 0;     // 0: the journal held no coil
  std::int64_t started = 0;  // the coil's start, milliseconds since 1970 UTC
  std::int32_t countedSince = 0;
  std::string journal;  // the journal's identity; empty: not known

  bool operator==(const CountAnchor&) const = default;
};

// "coil started countedSince[ journal]", as the store keeps it.
std::string AnchorText(const CountAnchor& anchor);
// std::nullopt for anything but three integers (a coil and a count not below 0) and an optional
// identity without spaces.
std::optional<CountAnchor> ParseAnchor(const std::string& text);

}  // namespace windrel
