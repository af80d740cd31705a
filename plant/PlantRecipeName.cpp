/*
 * Refuses a plant recipe name that is not UTF-8, has a space at either end, or holds any code
 * point in the look-alike table. It walks the name one code point at a time with a local decoder,
 * and the first code point found in any range gives the reason, named by its U+ form.
 */
#include "PlantRecipeName.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "Utf8Text.h"

namespace windrel::plant {

namespace {

struct Range {
  std::uint32_t first;
  std::uint32_t last;
  const char* what;
};

// Characters that change how a name looks without being seen, or look like a plain space.
constexpr Range LOOK_ALIKES[] = {
    {0x0080, 0x009F, "a control character"},
    {0x00A0, 0x00A0, "a non-breaking space"},
    {0x00AD, 0x00AD, "a soft hyphen, which is not shown"},
    {0x034F, 0x034F, "a combining grapheme joiner, which is not shown"},
    {0x061C, 0x061C, "a direction mark"},
    {0x115F, 0x1160, "a Hangul filler, which is not shown"},
    {0x1680, 0x1680, "a space other than U+0020"},
    {0x17B4, 0x17B5, "a Khmer vowel inherent, which is not shown"},
    {0x180B, 0x180F, "a Mongolian variation selector, which is not shown"},
    {0x2000, 0x200A, "a space other than U+0020"},
    {0x200B, 0x200D, "a zero-width character, which is not shown"},
    {0x200E, 0x200F, "a direction mark"},
    {0x2028, 0x2029, "a line or paragraph separator"},
    {0x202A, 0x202D, "a direction embedding or override"},
    {0x202E, 0x202E, "a right-to-left override"},
    {0x202F, 0x202F, "a non-breaking space"},
    {0x205F, 0x205F, "a space other than U+0020"},
    {0x2060, 0x2064, "an invisible operator or joiner, which is not shown"},
    {0x2066, 0x2069, "a direction isolate"},
    {0x206A, 0x206F, "a deprecated format character, which is not shown"},
    {0x3000, 0x3000, "a space other than U+0020"},
    {0x3164, 0x3164, "a Hangul filler, which is not shown"},
    {0xFE00, 0xFE0F, "a variation selector, which is not shown"},
    {0xFEFF, 0xFEFF, "a zero-width no-break space, which is not shown"},
    {0xFFA0, 0xFFA0, "a Hangul filler, which is not shown"},
    {0xFFF9, 0xFFFB, "an interlinear annotation character"},
    {0xE0000, 0xE007F, "a tag character, which is not shown"},
    {0xE0100, 0xE01EF, "a variation selector, which is not shown"},
};

// At least four hex digits: 0x202E gives "U+202E" and 0xE0001 gives "U+E0001"; 16 bytes hold the
// longest a 32-bit value prints.
std::string CodePoint(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// The code point at `at` of well-formed UTF-8, and the length of its bytes.
std::uint32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
  // Relies on the caller having checked the text is UTF-8: the lead byte alone picks the length
  // (110xxxxx two, 1110xxxx three, otherwise four), and continuation bytes are not checked.
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four; C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  return code;
}

}  // namespace

Status CheckPlantRecipeName(std::string_view name) {
  // Checked before anything else because Decode assumes well-formed UTF-8.
  if (!IsUtf8(name)) return Status::Failure("the name is not valid UTF-8");
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
    return Status::Failure("the name begins or ends with a space, which is not seen in a list");
  }
  // Each Decode sets `length` before `at` advances by it, so the first pass starts at 0 and every
  // pass lands on a lead byte.
  for (std::size_t at = 0, length = 0; at < name.size(); at += length) {
    const std::uint32_t code = Decode(name, at, length);
    for (const Range& range : LOOK_ALIKES) {
      if (code >= range.first && code <= range.last) {
        return Status::Failure("the name holds " + CodePoint(code) + ", " + range.what +
                               ", which would let it pass for another name");
      }
    }
  }
  return Status::Ok();
}

}  // namespace windrel::plant
