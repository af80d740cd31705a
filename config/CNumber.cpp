/*
 * Converts between numbers and text independently of the process locale: strtod_l and strtoll_l
 * are given one cached "C" locale, while to_chars and from_chars never consult the locale.
 */
#include "CNumber.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace windrel {

namespace {

// Created once on first use and shared by every parse; it is never freed.
locale_t CLocale() {
  static const locale_t C_LOCALE = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return C_LOCALE;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  // strtod needs a terminated string; the texts are short, so copy.
  const std::string terminated(text);
  return ::strtod_l(terminated.c_str(), nullptr, CLocale());
}

float LeadingFloat(std::string_view text) {
  return ToFloat32(LeadingNumber(text));
}

std::int32_t LeadingInteger(std::string_view text) {
  const std::string terminated(text);
  // strtoll_l reads into long long and the result is clamped afterwards, so "3000000000" gives
  // 2147483647.
  const long long value = ::strtoll_l(terminated.c_str(), nullptr, 10, CLocale());
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

bool ParseWholeNumber(std::string_view text, double& value) {
  const std::string terminated(text);
  // An embedded NUL would stop strtod early while *end is still '\0', so such text is refused up
  // front, as is empty text.
  if (terminated.empty() || terminated.find('\0') != std::string::npos) return false;
  char* end = nullptr;
  const double parsed = ::strtod_l(terminated.c_str(), &end, CLocale());
  // No digits read, or anything left after the number, refuses the text: "1.5 " fails, yet " 1.5"
  // passes because strtod skips leading white space.
  if (end == terminated.c_str() || *end != '\0') return false;
  value = parsed;
  return true;
}

std::string_view WithoutLeadingPlus(std::string_view text) {
  // "+5" becomes "5"; a lone "+" and "+-1" stay as they are.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

bool ParseWholeInteger(std::string_view text, std::int64_t& value) {
  text = WithoutLeadingPlus(text);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars in base 10 takes only a leading '-'; a value beyond int64 reports
  // result_out_of_range and is refused.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

float ToFloat32(double value) {
  // For example 1e39 becomes +infinity; NaN fails the comparison and is converted as it is.
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    const float infinity = std::numeric_limits<float>::infinity();
    return value > 0 ? infinity : -infinity;
  }
  return static_cast<float>(value);
}

std::string FixedText(double value, int decimals) {
  // The largest double needs 309 integer digits in fixed notation, plus a sign, a point and the
  // decimals.
  char buffer[400];  // room for the largest double in fixed notation
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string ShortestText(float value) {
  char buffer[64];
  // to_chars without a format gives the shortest round-trip form, choosing exponent notation when
  // shorter: 0.1f gives "0.1", 1e20f gives "1e+20".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace windrel
