// "Important Message": how the station tells the operator anything longer than a line. One text
// in a read-only, scrolling box on a coloured background and a single "Done" button, easier to
// read and to dismiss on a touch screen than a standard message box.
#pragma once

#include <QDialog>
#include <QString>

class QTextEdit;

namespace windrel {

class CMessageDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CMessageDlg(QWidget* parent = nullptr);

  // Shows `text` modally; returns when the operator dismissed it ("Done", Enter or Escape; the
  // result says which, and callers treat them alike).
  int ShowMessage(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTextEdit* messageBox_ = nullptr;
};

}  // namespace windrel
