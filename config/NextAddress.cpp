#include "NextAddress.h"

#include <optional>

#include "CNumber.h"
#include "ParameterAddress.h"

namespace windrel {

std::string NextAddress(std::string_view text) {
  if (const std::optional<ParameterAddress> address = ParameterAddress::Parse(text)) {
    if (const std::optional<ParameterAddress> next = address->Next()) return next->Text();
  }
  // Any other text (and 99.99) walks by its leading number, as the drive code does.
  const double sum = LeadingNumber(text) + 0.01;
  // The sum is printed as the 32-bit float it is held in, but compared unrounded.
  const float held = static_cast<float>(sum);
  const std::string digits = FixedText(static_cast<double>(held), 2);
  return sum <= 9.99 ? "0" + digits : digits;
}

}  // namespace windrel
