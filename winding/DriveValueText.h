// The value texts the station writes to the drive: signed decimal integers, "+%d" for 0 and
// above and "%d" below, and fractional quantities scaled to whole numbers first.
#pragma once

#include <cstdint>
#include <string>

namespace windrel {

// Truncation toward zero into 32 bits. The drive and the recipe files can hold anything, so a
// value beyond the range saturates and NaN gives 0 instead of undefined behaviour.
std::int32_t TruncateToInt32(double value);

// "+%d" of the value when it is 0 or more, "%d" when it is negative.
std::string SignedText(std::int32_t value);

// field × scale, both taken as 32-bit floats and multiplied in double precision, truncated
// toward zero. The sign is taken from the field, not from the product, so -0.05 × 10 gives "0".
std::string ScaledText(float field, float scale);

}  // namespace windrel
