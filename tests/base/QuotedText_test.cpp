/*
 * QuotedText wraps text in double quotes and escapes quotes and backslashes with a backslash. It
 * writes control bytes and bytes above 0x7e as lowercase \xNN. Text longer than the limit, 32
 * bytes by default, is cut, followed by "..." and the full length in bytes.
 */
#include "QuotedText.h"

#include <gtest/gtest.h>

#include <string>

namespace windrel {
namespace {

TEST(QuotedText, EscapesWhatCouldGarbleATerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"12abc", "\"12abc\""},
      {"", "\"\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {"line\nbreak\r", "\"line\\x0abreak\\x0d\""},
      {"\xc3\xa4", "\"\\xc3\\xa4\""},
      {"\x7f", "\"\\x7f\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(QuotedText(text), quoted);
}

TEST(QuotedText, LongTextIsCutWithItsLength) {
  const std::string field(20 << 20, 'x');
  // 20 << 20 is 20971520 bytes, the length the suffix reports; exactly 32 bytes, as the next line
  // shows, is not cut.
  EXPECT_EQ(QuotedText(field), "\"" + std::string(32, 'x') + "...\" (20971520 bytes)");
  EXPECT_EQ(QuotedText(std::string(32, 'y')), "\"" + std::string(32, 'y') + "\"");
  EXPECT_EQ(QuotedText("abcdef", 3), "\"abc...\" (6 bytes)");
  // Escapes count after the cut, so a cut never splits one.
  EXPECT_EQ(QuotedText("\x01\x02\x03", 2), "\"\\x01\\x02...\" (3 bytes)");
  // With npos there is no cut, so only the two quote characters are added.
  EXPECT_EQ(QuotedText(field, std::string_view::npos).size(), field.size() + 2);
}

}  // namespace
}  // namespace windrel
