/*
 * Routes all edits of the keyboard text field through the KeyboardRules functions. Each on-screen
 * key or typed text is applied to an EditField snapshot of the field's text, selection and caret,
 * and the result is written back, so the limit is enforced in one place. Printable keys and paste
 * from a physical keyboard go through TypeText, which applies the digits-only filter before
 * PressKey; keys with modifiers and non-printing keys go to QLineEdit. Focus-in emits Focused so
 * dialogs can track which field is active.
 */
#include "TouchLineEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include "KeyboardRules.h"

namespace windrel {

namespace {

EditField FieldOf(const QLineEdit& edit) {
  EditField field;
  field.text = edit.text().toStdU16String();
  // The selection fields are filled only when text is selected; otherwise EditField keeps its
  // defaults.
  if (edit.hasSelectedText()) {
    field.selectionStart = edit.selectionStart();
    field.selectionLength = edit.selectionLength();
  }
  field.caret = edit.cursorPosition();
  return field;
}

void Show(QLineEdit& edit, const EditField& field) {
  edit.setText(QString::fromStdU16String(field.text));
  // setText drops any selection, so after each key only the caret position from the rules remains.
  edit.setCursorPosition(field.caret);
}

bool AllDigits(const QString& text) {
  for (const QChar c : text) {
    // An empty text has no characters to reject, so it passes this check.
    if (!c.isDigit()) return false;
  }
  return true;
}

}  // namespace

TouchLineEdit::TouchLineEdit(QWidget* parent) : QLineEdit(parent) {
  // Every way in goes through keyPressEvent so the limit holds: no context-menu paste, no
  // drops, no middle-button paste.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
}

void TouchLineEdit::PressKey(const QString& text) {
  Show(*this, ReplaceSelection(FieldOf(*this), text.toStdU16String(), limit_));
  setFocus(Qt::OtherFocusReason);
}

void TouchLineEdit::PressBackspace() {
  Show(*this, Backspace(FieldOf(*this)));
  setFocus(Qt::OtherFocusReason);
}

void TouchLineEdit::TypeText(const QString& text) {
  if (digitsOnly_ && !AllDigits(text)) return;
  PressKey(text);
}

void TouchLineEdit::keyPressEvent(QKeyEvent* event) {
  // Paste is checked first because Ctrl+V carries the Control modifier and would otherwise reach
  // QLineEdit's own paste, bypassing the limit.
  if (event->matches(QKeySequence::Paste)) {
    TypeText(QGuiApplication::clipboard()->text());
    event->accept();
    return;
  }
  const QString text = event->text();
  const bool command =
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  // Typing "a" goes through TypeText, while Backspace, the arrows and Ctrl+A fall through to
  // QLineEdit.
  if (!command && !text.isEmpty() && text.at(0).isPrint()) {
    TypeText(text);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TouchLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit Focused();
}

void TouchLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle-button release is consumed before QLineEdit sees it, since that release is where
  // QLineEdit pastes the selection.
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

}  // namespace windrel
