#include "CNumber.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>

namespace windrel {

namespace {

locale_t CLocale() {
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c_locale;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  const std::string terminated(text);
  return ::strtod_l(terminated.c_str(), nullptr, CLocale());
}

bool ParseWholeNumber(std::string_view text, double& value) {
  const std::string terminated(text);
  if (terminated.empty() || terminated.find('\0') != std::string::npos) return false;
  char* end = nullptr;
  const double parsed = ::strtod_l(terminated.c_str(), &end, CLocale());
  if (end == terminated.c_str() || *end != '\0') return false;
  value = parsed;
  return true;
}

std::string FixedText(double value, int decimals) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

}  // namespace windrel
