// The rules behind the on-screen keys, without widgets.
#include "KeyboardRules.h"

#include <gtest/gtest.h>

#include "OperatorQuestions.h"

namespace windrel {
namespace {

// mode is a bit set of key groups; each key in enabled must be allowed and each in disabled
// refused, so a group's keys follow its own bit only.
TEST(KeyboardRules, KeyGroupsFollowTheMode) {
  struct Case {
    int mode;
    std::u16string enabled;
    std::u16string disabled;
  };
  const Case cases[] = {
      {KB_DIGITS | KB_LETTERS, u"09az", u"+-_."},
      {KB_DIGITS | KB_LIMIT, u"05", u"az+-_."},
      {KB_DIGITS | KB_POINT | KB_LIMIT, u"09.", u"az+-_"},
      {KB_DIGITS, u"1", u"a.+"},
      // The password prompts: bit 16 has no effect.
      {KB_DIGITS | KB_LETTERS | KB_SYMBOLS | 16, u"1z+-_.", u""},
      {KB_SYMBOLS, u"+-_.", u"0a"},
      {KB_POINT, u".", u"+-_0a"},
      {0, u"", u"0az+-_."},
  };
  for (const Case& c : cases) {
    for (char16_t key : c.enabled) {
      EXPECT_TRUE(KeyEnabled(key, c.mode)) << "mode " << c.mode << " key " << char(key);
    }
    for (char16_t key : c.disabled) {
      EXPECT_FALSE(KeyEnabled(key, c.mode)) << "mode " << c.mode << " key " << char(key);
    }
  }
}

TEST(KeyboardRules, LimitIsTheCallersOnlyWithTheLimitFlag) {
  // The caller's limit counts only with KB_LIMIT set and only when positive; otherwise
  // KB_DEFAULT_LIMIT applies, which the letters case shows to be 200.
  EXPECT_EQ(KeyboardLimit(KB_DIGITS | KB_LIMIT, 5), 5);
  EXPECT_EQ(KeyboardLimit(KB_DIGITS | KB_POINT | KB_LIMIT, 9), 9);
  EXPECT_EQ(KeyboardLimit(KB_DIGITS, 5), KB_DEFAULT_LIMIT);
  EXPECT_EQ(KeyboardLimit(KB_DIGITS | KB_LETTERS, 0), 200);
  // A caller that set the flag but no limit still gets room to type.
  EXPECT_EQ(KeyboardLimit(KB_DIGITS | KB_LIMIT, 0), KB_DEFAULT_LIMIT);
  EXPECT_EQ(KeyboardLimit(KB_DIGITS | KB_LIMIT, -3), KB_DEFAULT_LIMIT);
}

// Arguments in the order of EditField's members: text, selection start, selection length, caret.
EditField Field(std::u16string text, int selectionStart, int selectionLength, int caret) {
  return {std::move(text), selectionStart, selectionLength, caret};
}

TEST(KeyboardRules, KeyReplacesTheSelectionWithinTheLimit) {
  struct Case {
    const char* what;
    EditField before;
    std::u16string insert;
    int limit;
    std::u16string text;
    int caret;
  };
  // The limit stops growth but does not cut existing text: a 7-character text at limit 5 is kept,
  // while a paste of 3456 after 12 at limit 4 keeps only 34. With an emoji of two code units and
  // one unit of room left, the pair is dropped whole.
  const Case cases[] = {
      {"first key replaces the selected initial text", Field(u"12", 0, 2, 2), u"3", 200, u"3", 1},
      {"then types after it", Field(u"3", 0, 0, 1), u"3", 200, u"33", 2},
      {"inserts at the caret", Field(u"1245", 0, 0, 2), u"3", 200, u"12345", 3},
      {"sixth key at limit 5 changes nothing", Field(u"12345", 0, 0, 5), u"6", 5, u"12345", 5},
      {"a selection makes room", Field(u"12345", 2, 3, 5), u"6", 5, u"126", 3},
      {"a long initial text is kept", Field(u"1234567", 0, 0, 7), u"8", 5, u"1234567", 7},
      {"and can be replaced whole", Field(u"1234567", 0, 7, 7), u"8", 5, u"8", 1},
      {"a paste is cut at the limit", Field(u"12", 0, 0, 2), u"3456", 4, u"1234", 4},
      {"a stale caret is clamped", Field(u"12", 5, 9, 9), u"3", 200, u"123", 3},
      {"half a surrogate pair is not kept", Field(u"a", 0, 0, 1), u"b\U0001F600", 3, u"ab", 2},
  };
  for (const Case& c : cases) {
    // Every insertion clears the selection and leaves the caret right after the inserted text.
    const EditField after = ReplaceSelection(c.before, c.insert, c.limit);
    EXPECT_EQ(after.text, c.text) << c.what;
    EXPECT_EQ(after.caret, c.caret) << c.what;
    EXPECT_EQ(after.selectionLength, 0) << c.what;
  }
}

TEST(KeyboardRules, BackspaceDeletesTheSelectionOrOneCharacter) {
  struct Case {
    const char* what;
    EditField before;
    std::u16string text;
    int caret;
  };
  // A selection is deleted whole and the caret moves to its start, as abcdef with three selected
  // from 1 leaves aef with caret 1; without a selection the character before the caret goes, and
  // nothing at caret 0.
  const Case cases[] = {
      {"three selected characters go", Field(u"abcdef", 1, 3, 4), u"aef", 1},
      {"the whole selected initial text goes", Field(u"12", 0, 2, 2), u"", 0},
      {"one character before the caret", Field(u"abc", 0, 0, 2), u"ac", 1},
      {"at the end", Field(u"abc", 0, 0, 3), u"ab", 2},
      {"nothing at the start", Field(u"abc", 0, 0, 0), u"abc", 0},
      {"nothing in an empty field", Field(u"", 0, 0, 0), u"", 0},
      {"a character of two code units goes whole", Field(u"a\U0001F600", 0, 0, 3), u"a", 1},
  };
  for (const Case& c : cases) {
    // A surrogate pair counts as one character: caret 3 after a plus an emoji drops two code
    // units, leaving caret 1.
    const EditField after = Backspace(c.before);
    EXPECT_EQ(after.text, c.text) << c.what;
    EXPECT_EQ(after.caret, c.caret) << c.what;
  }
}

}  // namespace
}  // namespace windrel
