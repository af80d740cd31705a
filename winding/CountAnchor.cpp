/*
 * Converts CountAnchor to and from text: three integers and then the journal identity, separated
 * by single spaces. The identity is left out when it is empty. Example: {7, 1000, 2, "j1"} becomes
 * "7 1000 2 j1" and parses back to the same anchor.
 */
#include "CountAnchor.h"

#include <charconv>

namespace windrel {

namespace {

// Reads one integer and the single space after it (none at the end).
template <typename Integer>
bool TakeInteger(const char*& at, const char* end, Integer& value) {
  // from_chars accepts no leading space or '+', and reports an out-of-range value as an error.
  const auto [next, error] = std::from_chars(at, end, value);
  if (error != std::errc() || next == at) return false;
  at = next;
  if (at == end) return true;
  // A space followed by the end is refused, so "5 " fails.
  if (*at != ' ' || at + 1 == end) return false;
  ++at;
  return true;
}

}  // namespace

std::string AnchorText(const CountAnchor& anchor) {
  std::string text = std::to_string(anchor.coil) + " " + std::to_string(anchor.started) + " " +
                     std::to_string(anchor.countedSince);
  if (!anchor.journal.empty()) text += " " + anchor.journal;
  return text;
}

std::optional<CountAnchor> ParseAnchor(const std::string& text) {
  CountAnchor anchor;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  // Ending after the first or second integer fails, so "5 100" is refused. Ending after the third
  // is allowed.
  if (!TakeInteger(at, end, anchor.coil) || at == end || !TakeInteger(at, end, anchor.started) ||
      at == end || !TakeInteger(at, end, anchor.countedSince)) {
    return std::nullopt;
  }
  anchor.journal.assign(at, end);
  // "7 1000 2 a b" is refused.
  if (anchor.journal.find(' ') != std::string::npos) return std::nullopt;
  // `started` may be negative; only the coil and the count must not be.
  if (anchor.coil < 0 || anchor.countedSince < 0) return std::nullopt;
  return anchor;
}

}  // namespace windrel
