// What the on-screen keys do to a text field, without widgets: which keys a keyboard mode
// offers, how long the field may grow, and how a key or Backspace changes the text and its
// selection. The touch keyboard and the touch coil setup both apply these rules.
#pragma once

#include <string>
#include <string_view>

namespace windrel {

// The limit of the keyboard's field for `mode`: `maxLength` with KB_LIMIT, else the default.
int KeyboardLimit(int mode, int maxLength);

// Whether the on-screen key that inserts `key` is usable in `mode`. Only the keyboard's own keys
// are meaningful here; a physical keyboard is never restricted by the mode.
bool KeyEnabled(char16_t key, int mode);

// A single-line text field: its text, its selection and its caret, in UTF-16 code units as the
// widget counts them.
struct EditField {
  std::u16string text;
  int selectionStart = 0;
  int selectionLength = 0;
  int caret = 0;  // where a key inserts when nothing is selected
};

// The field after a key (or a pasted text): the selection is replaced by `insert`, of which only
// as much goes in as `limit` leaves room for. A text that is already longer than the limit is
// never cut; it just cannot grow. The result has no selection and its caret after the insert.
EditField ReplaceSelection(const EditField& field, std::u16string_view insert, int limit);

// The field after Backspace: the selection goes when there is one, else the one character
// before the caret; with the caret at the start nothing changes.
EditField Backspace(const EditField& field);

}  // namespace windrel
