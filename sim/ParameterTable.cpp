/*
 * Implements the checked writes, reads and display changes of the parameter table. A write from
 * the line goes WriteFromLine, then SetText, then SetRaw, each adding one check: read-only, then
 * that the text is a number with the parameter's decimals, then the range. Only SetRaw stores a
 * value. ReadText formats the raw value with the parameter's decimals and sign style.
 */
#include "ParameterTable.h"

namespace windrel::sim {

const char* DescribeWriteResult(WriteResult result) {
  switch (result) {
    case WriteResult::Accepted:
      return "accepted";
    case WriteResult::NoSuchParameter:
      return "parameter does not exist";
    case WriteResult::ReadOnly:
      return "parameter is read-only";
    case WriteResult::NotANumber:
      return "value is not a number the parameter can hold";
    case WriteResult::OutOfRange:
      return "value is out of range";
  }
  // Reached only for a value outside the enumerators, such as one produced by a cast.
  return "unknown";
}

WriteResult ParameterTable::WriteFromLine(ParameterId id, std::string_view text) {
  const Parameter& p = At(id);
  if (!p.exists) return WriteResult::NoSuchParameter;
  if (p.readOnly) return WriteResult::ReadOnly;
  return SetText(id, text);
}

WriteResult ParameterTable::SetText(ParameterId id, std::string_view text) {
  const Parameter& p = At(id);
  if (!p.exists) return WriteResult::NoSuchParameter;
  const std::optional<long long> raw = ParseValueText(text, p.decimals);
  if (!raw) return WriteResult::NotANumber;
  return SetRaw(id, *raw);
}

WriteResult ParameterTable::SetRaw(ParameterId id, long long raw) {
  Parameter& p = At(id);
  if (!p.exists) return WriteResult::NoSuchParameter;
  // min and max are raw bounds, so with one decimal a max of 1000 allows "+100.0".
  if (raw < p.min || raw > p.max) return WriteResult::OutOfRange;
  p.raw = raw;
  return WriteResult::Accepted;
}

std::optional<std::string> ParameterTable::ReadText(ParameterId id) const {
  const Parameter& p = At(id);
  if (!p.exists) return std::nullopt;
  return FormatValueText(p.raw, p.decimals, p.sign);
}

bool ParameterTable::SetDecimals(ParameterId id, int decimals) {
  if (decimals < 0 || decimals > MAX_DECIMALS) return false;
  Parameter& p = At(id);
  // The raw range stays that of a 32-bit register, so that every value fits a reply.
  long long raw = p.raw;
  // Scales by ten per decimal added or removed: raw 125 moved from one decimal to two becomes
  // 1250, and moved to none becomes 12, because division truncates toward zero.
  for (int i = p.decimals; i < decimals; ++i) raw *= 10;
  for (int i = decimals; i < p.decimals; ++i) raw /= 10;
  p.decimals = decimals;
  // A rescaled value outside min..max is replaced by 0 instead of being clamped.
  p.raw = raw < p.min || raw > p.max ? 0 : raw;
  return true;
}

void ParameterTable::SetUnipolar(ParameterId id) {
  Parameter& p = At(id);
  p.sign = SignStyle::Unipolar;
  if (p.min < 0) p.min = 0;
  if (p.raw < 0) p.raw = 0;
}

}  // namespace windrel::sim
