// The on-screen keyboard: every free-text or single-number entry of the station. A caller gives a
// prompt, an initial text and a mode (KB_* of OperatorQuestions.h) that says which key groups
// are usable, and gets back the confirmed text, or an empty text when the operator cancelled.
// It does not check values; each caller checks what it gets.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;

namespace windrel {

class TouchLineEdit;

class CTouchKeyboardDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CTouchKeyboardDlg(QWidget* parent = nullptr);

  // Shows the keyboard modally; the text confirmed with Enter, else an empty text.
  QString GetKeyboardText(const QString& prompt, const QString& initial, int mode);

  // The field's limit when the mode has KB_LIMIT; set it before GetKeyboardText.
  int MaxLength = 0;
  // A password: typed characters show as dots. Set it before GetKeyboardText.
  bool Masked = false;

 private:
  void Open();
  void OnCharacterKey(QPushButton* key);
  void OnClear();
  void OnBackspace();
  void OnEnter();

  QString prompt_;
  QString text_;
  int mode_ = 0;
  QLabel* promptLabel_ = nullptr;
  TouchLineEdit* edit_ = nullptr;
  std::vector<QPushButton*> characterKeys_;
};

}  // namespace windrel
