#include "KeyboardRules.h"

#include <algorithm>

#include "OperatorQuestions.h"

namespace windrel {

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The field with its selection and caret clamped to its text, so a stale position from the
// widget can never index past the end.
EditField Clamped(const EditField& field) {
  EditField clamped = field;
  const int size = static_cast<int>(field.text.size());
  clamped.selectionStart = std::clamp(field.selectionStart, 0, size);
  clamped.selectionLength = std::clamp(field.selectionLength, 0, size - clamped.selectionStart);
  clamped.caret = std::clamp(field.caret, 0, size);
  return clamped;
}

// Removes the selection; the caret goes where it was.
EditField WithoutSelection(const EditField& field) {
  EditField result = field;
  if (field.selectionLength > 0) {
    result.text.erase(static_cast<size_t>(field.selectionStart),
                      static_cast<size_t>(field.selectionLength));
    result.caret = field.selectionStart;
  }
  result.selectionStart = result.caret;
  result.selectionLength = 0;
  return result;
}

}  // namespace

int KeyboardLimit(int mode, int maxLength) {
  // A limit under one means the caller set none; the field then keeps the usual room rather
  // than refusing every key.
  if ((mode & KB_LIMIT) != 0 && maxLength > 0) return maxLength;
  return KB_DEFAULT_LIMIT;
}

bool KeyEnabled(char16_t key, int mode) {
  if (key >= u'0' && key <= u'9') return (mode & KB_DIGITS) != 0;
  if ((key >= u'a' && key <= u'z') || (key >= u'A' && key <= u'Z')) {
    return (mode & KB_LETTERS) != 0;
  }
  if (key == u'.') return (mode & (KB_SYMBOLS | KB_POINT)) != 0;
  if (key == u'+' || key == u'-' || key == u'_') return (mode & KB_SYMBOLS) != 0;
  return false;
}

EditField ReplaceSelection(const EditField& field, std::u16string_view insert, int limit) {
  EditField result = WithoutSelection(Clamped(field));
  const int room = limit - static_cast<int>(result.text.size());
  size_t count = room > 0 ? std::min(insert.size(), static_cast<size_t>(room)) : 0;
  // Never keep half of a character that takes two code units.
  if (count > 0 && count < insert.size() && IsHighSurrogate(insert[count - 1])) --count;
  result.text.insert(static_cast<size_t>(result.caret), insert.substr(0, count));
  result.caret += static_cast<int>(count);
  result.selectionStart = result.caret;
  return result;
}

EditField Backspace(const EditField& field) {
  const EditField clamped = Clamped(field);
  if (clamped.selectionLength > 0) return WithoutSelection(clamped);
  EditField result = clamped;
  if (result.caret > 0) {
    int length = 1;
    if (result.caret > 1 && IsLowSurrogate(result.text[static_cast<size_t>(result.caret - 1)]) &&
        IsHighSurrogate(result.text[static_cast<size_t>(result.caret - 2)])) {
      length = 2;
    }
    result.caret -= length;
    result.text.erase(static_cast<size_t>(result.caret), static_cast<size_t>(length));
  }
  result.selectionStart = result.caret;
  result.selectionLength = 0;
  return result;
}

}  // namespace windrel
