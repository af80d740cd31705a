// Number reading and writing that ignore the process locale: the station runs under a desktop
// locale, where atof and printf may expect a decimal comma, but addresses and stored figures
// always use a point.
#pragma once

#include <string>
#include <string_view>

namespace windrel {

// The leading decimal number of the text as atof reads it in the "C" locale (no number: 0).
double LeadingNumber(std::string_view text);
// Like LeadingNumber, but the whole text must be one number; false when it is not.
bool ParseWholeNumber(std::string_view text, double& value);
// printf's "%.<decimals>f" in the "C" locale.
std::string FixedText(double value, int decimals);

}  // namespace windrel
