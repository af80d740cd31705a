/*
 * Converts between a parameter's stored whole number and its text on the line. ParseValueText
 * reads the sign, the whole digits and the fraction digits into one integer scaled by 10^decimals,
 * padding missing fraction digits with zeros. FormatValueText does the reverse, inserting the
 * point `decimals` places from the right.
 */
#include "ValueText.h"

namespace windrel::sim {

namespace {
// Far beyond any 32-bit register, yet safe from overflow while accumulating.
constexpr long long PARSE_LIMIT = 1'000'000'000'000'000LL;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::optional<long long> ParseValueText(std::string_view text, int decimals) {
  if (decimals < 0 || decimals > MAX_DECIMALS) return std::nullopt;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-' || text[0] == ' ')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // Rejects "", a lone sign, ".5" and "12.": a sign alone or a leading point leaves whole empty.
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;

  long long raw = 0;
  for (char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
    raw = raw * 10 + (c - '0');
    if (raw > PARSE_LIMIT) return std::nullopt;
  }
  for (int i = 0; i < decimals; ++i) {
    // With two decimals, "12.5" reads 1, 2, 5 and then a padded '0', giving raw 1250.
    const char c = static_cast<std::size_t>(i) < fraction.size() ? fraction[i] : '0';
    if (!IsDigit(c)) return std::nullopt;
    raw = raw * 10 + (c - '0');
    if (raw > PARSE_LIMIT) return std::nullopt;
  }
  // Digits beyond the parameter's decimals are accepted only as zeros: a drive that kept
  // "12.55" as 12.5 would store something the operator did not write.
  for (std::size_t i = static_cast<std::size_t>(decimals); i < fraction.size(); ++i) {
    // With one decimal, "12.50" is accepted as raw 125, while "12.55" is refused.
    if (fraction[i] != '0') return std::nullopt;
  }
  // "-0" gives 0, the same as "+0".
  return negative ? -raw : raw;
}

std::string FormatValueText(long long raw, int decimals, SignStyle style) {
  std::string text;
  text += raw < 0 ? '-' : (style == SignStyle::Bipolar ? '+' : ' ');
  unsigned long long magnitude =
      raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    const auto places = static_cast<std::size_t>(decimals);
    // Pads so that at least one digit stays before the point: raw 5 with two decimals becomes
    // "005", then "0.05", and the result is "+0.05".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, '.');
  }
  return text + digits;
}

}  // namespace windrel::sim
