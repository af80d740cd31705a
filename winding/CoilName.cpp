/*
 * Checks, normalises, compares and orders coil names. Case folding covers only ASCII "A".."Z", so
 * any other byte compares as it is. SameCoilName and CoilNameLess share Fold, so names that
 * SameCoilName calls equal always sort next to each other.
 */
#include "CoilName.h"

#include <algorithm>

namespace windrel {

namespace {

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsControl(char c) {
  // The cast keeps bytes 0x80 and above from going negative, so they are not treated as control
  // characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

Status CheckCoilName(std::string_view name) {
  if (name.empty()) return Status::Failure("A coil name cannot be empty.");
  // These would name the coil folder itself or its parent.
  if (name == "." || name == "..") {
    return Status::Failure("The coil name \"" + std::string(name) + "\" is not allowed.");
  }
  if (name.find_first_of("/\\") != std::string_view::npos) {
    return Status::Failure("A coil name cannot contain \"/\" or \"\\\".");
  }
  if (std::any_of(name.begin(), name.end(), IsControl)) {
    return Status::Failure("A coil name cannot contain control characters.");
  }
  return Status::Ok();
}

std::string NormaliseCoilName(std::string_view name) {
  std::string result(name);
  // Only the first byte changes: "coil" becomes "Coil", while "1coil" and "cOIL" keep their other
  // bytes.
  if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') {
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  }
  return result;
}

bool SameCoilName(std::string_view a, std::string_view b) {
  // The size test comes first, so std::equal never reads past the end of `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Fold(x) == Fold(y); });
}

bool CoilNameLess(std::string_view a, std::string_view b) {
  const auto folded =
      std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Comparing as unsigned sorts bytes 0x80 and above after ASCII.
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
      });
  if (folded) return true;
  if (!SameCoilName(a, b)) return false;
  // Example: "Alpha" and "alpha" tie once folded, and 'A' (0x41) is below 'a' (0x61), so "Alpha"
  // comes first.
  return a < b;
}

}  // namespace windrel
