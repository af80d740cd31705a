// What the station makes of a drive's reply text before it uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace windrel {

// A reply with a decimal point becomes "%.4f" of its decimal value, any other reply "%d" of its
// integer value; both read 0 when the text does not begin with a number.
std::string NormaliseReply(std::string_view reply);
// The decimal value of the normalised reply.
double ReplyValue(std::string_view reply);
// The integer value of the normalised reply ("1.0000" gives 1).
std::int32_t ReplyInteger(std::string_view reply);

// The text a read left in a buffer of `size` bytes: up to its first NUL, never beyond `size`.
std::string ReplyText(const unsigned char* data, unsigned size);

}  // namespace windrel
