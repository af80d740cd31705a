// Parameter values as text on the line. The drive keeps a whole number per parameter and
// shows it with the parameter's number of decimals: raw 125 with one decimal is "+12.5".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace windrel::sim {

// Bipolar parameters show '+' or '-' before the digits; unipolar ones show a space, the
// way a drive marks a value that cannot be negative.
enum class SignStyle { Bipolar, Unipolar };

// Largest number of decimals a parameter can have; keeps every value inside a read reply.
inline constexpr int MAX_DECIMALS = 6;

// Reads a value written to the drive: an optional sign ('+', '-' or a space), digits, and
// optionally a point followed by digits. Returns the raw whole number for a parameter with
// `decimals` decimals, or nothing when the text is not such a number, carries more precision
// than the parameter keeps, or is too large for any parameter.
std::optional<long long> ParseValueText(std::string_view text, int decimals);

// The reply text of a raw value: sign, at least one digit before the point, `decimals`
// digits after it. Always at least two characters.
std::string FormatValueText(long long raw, int decimals, SignStyle style);

}  // namespace windrel::sim
