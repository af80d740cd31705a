// Small builders the two administrator dialogs share: their font, their command buttons and the
// names their controls are found by.
#pragma once

class QPushButton;
class QString;
class QWidget;

namespace windrel {

// A font large enough to read at arm's length.
void UseTouchFont(QWidget* dialog);

// A command button of the administrator dialogs, sized for a finger and named by its caption.
// It is never the dialog's default: Enter must not close a dialog past its checks.
QPushButton* MakeTouchButton(const char* caption, QWidget* parent);

// Gives a control the names tools and screen readers find it by: what the administrator
// reads on it or beside it, without trailing blanks.
void NameControl(QWidget* control, const QString& label);

}  // namespace windrel
