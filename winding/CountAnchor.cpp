#include "CountAnchor.h"

#include <charconv>

namespace windrel {

namespace {

// Reads one integer and the single space after it (none after the last).
template <typename Integer>
bool TakeInteger(const char*& at, const char* end, Integer& value, bool last) {
  const auto [next, error] = std::from_chars(at, end, value);
  if (error != std::errc() || next == at) return false;
  at = next;
  if (last) return at == end;
  if (at == end || *at != ' ') return false;
  ++at;
  return true;
}

}  // namespace

std::string AnchorText(const CountAnchor& anchor) {
  return std::to_string(anchor.coil) + " " + std::to_string(anchor.started) + " " +
         std::to_string(anchor.countedSince);
}

std::optional<CountAnchor> ParseAnchor(const std::string& text) {
  CountAnchor anchor;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  if (!TakeInteger(at, end, anchor.coil, false) || !TakeInteger(at, end, anchor.started, false) ||
      !TakeInteger(at, end, anchor.countedSince, true)) {
    return std::nullopt;
  }
  if (anchor.coil < 0 || anchor.countedSince < 0) return std::nullopt;
  return anchor;
}

}  // namespace windrel
