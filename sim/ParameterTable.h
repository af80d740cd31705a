// The drive's parameters: menus 00..99, parameters 00..99. Every parameter exists and holds
// 0 until it is made missing or given another value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ParameterId.h"
#include "ValueText.h"

namespace windrel::sim {

struct Parameter {
  bool exists = true;
  bool readOnly = false;  // refused to the line; the drive program may still change it
  int decimals = 0;
  SignStyle sign = SignStyle::Bipolar;
  long long raw = 0;  // the value times 10^decimals
  long long min = INT32_MIN;
  long long max = INT32_MAX;
};

enum class WriteResult { Accepted, NoSuchParameter, ReadOnly, NotANumber, OutOfRange };

const char* DescribeWriteResult(WriteResult result);

class ParameterTable {
 public:
  Parameter& At(ParameterId id) { return parameters_[Index(id)]; }
  const Parameter& At(ParameterId id) const { return parameters_[Index(id)]; }

  // A write from the line: refused for a read-only parameter.
  WriteResult WriteFromLine(ParameterId id, std::string_view text);
  // A value set by whoever runs the drive (options, control channel, drive program):
  // read-only does not apply, existence and range do.
  WriteResult SetText(ParameterId id, std::string_view text);
  WriteResult SetRaw(ParameterId id, long long raw);

  // The reply text of a read, or nothing for a parameter that does not exist.
  std::optional<std::string> ReadText(ParameterId id) const;

  // Changes how a parameter shows its value; the value keeps its meaning (raw 5 with no
  // decimals becomes raw 50 with one).
  bool SetDecimals(ParameterId id, int decimals);
  // A unipolar parameter shows a space instead of '+' and refuses negative values.
  void SetUnipolar(ParameterId id);

 private:
  // Ids reach the table only as digits (parsed, or checked by the request parser).
  static std::size_t Index(ParameterId id) { return static_cast<std::size_t>(id.Number()); }

  std::array<Parameter, 100 * 100> parameters_{};
};

}  // namespace windrel::sim
