// Number reading and writing that ignore the process locale: the station runs under a desktop
// locale, where atof and printf may expect a decimal comma, but addresses, stored figures and
// the texts of the operator window always use a point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace windrel {

// The leading decimal number of the text as atof reads it in the "C" locale (leading white
// space, a sign, exponent, "inf", "nan" and hexadecimal included; no number: 0).
double LeadingNumber(std::string_view text);
// LeadingNumber as float32.
float LeadingFloat(std::string_view text);
// The leading integer of the text as atoi reads it, clamped to the int32 range.
std::int32_t LeadingInteger(std::string_view text);
// Like LeadingNumber, but the whole text must be one number; false when it is not.
bool ParseWholeNumber(std::string_view text, double& value);
// `text` without a leading "+", which from_chars does not take but people and spreadsheets
// write. "+-1" keeps its "+" and stays refused.
std::string_view WithoutLeadingPlus(std::string_view text);
// The whole text as one decimal integer with an optional sign; false when it is not one or it
// does not fit.
bool ParseWholeInteger(std::string_view text, std::int64_t& value);

// Beyond float's range a conversion is undefined; such a value means "too large", so it becomes
// an infinity of its sign.
float ToFloat32(double value);

// printf's "%.<decimals>f" in the "C" locale.
std::string FixedText(double value, int decimals);
// The shortest text that reads back as the same float.
std::string ShortestText(float value);

}  // namespace windrel
