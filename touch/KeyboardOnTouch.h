// An editable line edit of a dialog worked by touch: touching it opens the touch keyboard
// instead of taking the typing. The operator window's value fields are TouchField instead.
#pragma once

#include <functional>

class QLineEdit;
class QWidget;

namespace windrel {

// When `field` is touched (the finger lifts) or reached with Tab, the focus moves on to
// `parking`, so that the field never keeps it and the next touch is noticed again, and
// `on_touch` runs once the event has been handled (it usually opens a modal keyboard, which
// must not run inside the event). The window's own return of the focus opens nothing.
void OpenKeyboardOnTouch(QLineEdit* field, QWidget* parking, std::function<void()> on_touch);

}  // namespace windrel
