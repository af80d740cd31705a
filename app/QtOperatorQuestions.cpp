/*
 * Answers each operator question with a modal dialog over the parent window: the touch keyboard,
 * the coil setup, a message, a yes-or-no box, and Qt's file and folder dialogs. Strings cross
 * between std::string and QString through Q. An empty string from the file and folder questions
 * means the operator cancelled or chose nothing. The coil setup asks its own questions through
 * nested_, which is this object until AskNestedThrough names an outer one.
 */
#include "QtOperatorQuestions.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "CMessageDlg.h"
#include "CTouchCoilSetupDlg.h"
#include "CTouchKeyboardDlg.h"
#include "FileFilter.h"
#include "TouchMetrics.h"
#include "TouchStyle.h"

namespace windrel {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string FileName(QFileDialog& dialog) {
  // Cancelling, and accepting with nothing chosen, both give an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst().toStdString();
}

void PrepareFileDialog(QFileDialog& dialog, const std::string& filter) {
  const std::string qtFilter = QtFileFilter(filter);
  // The dialog is named after its title, so the title must already be set; both callers set it in
  // the constructor.
  dialog.setObjectName(dialog.windowTitle());
  dialog.setNameFilter(Q(qtFilter));
  // The default suffix comes from the converted filter, and the dialog adds it to a typed name
  // that has no suffix.
  dialog.setDefaultSuffix(Q(DefaultSuffix(qtFilter)));
}

}  // namespace

std::string QtOperatorQuestions::GetKeyboardText(const KeyboardRequest& request) {
  CTouchKeyboardDlg keyboard(parent_);
  // The length limit reaches the keyboard only when the mode includes KB_LIMIT; otherwise the
  // dialog keeps its own MaxLength.
  if ((request.mode & KB_LIMIT) != 0) keyboard.MaxLength = request.maxLength;
  keyboard.Masked = request.masked;
  return keyboard.GetKeyboardText(Q(request.prompt), Q(request.initial), request.mode)
      .toStdString();
}

int QtOperatorQuestions::EditRow(const std::string& prompt, RecipeRow& row,
                                 const std::array<std::string, 5>& captions) {
  std::array<QString, COIL_FIELD_COUNT> shown;
  for (size_t i = 0; i < shown.size(); ++i) shown[i] = Q(captions[i]);
  CTouchCoilSetupDlg setup(*nested_, parent_);
  return setup.EditRow(Q(prompt), row, shown);
}

void QtOperatorQuestions::ShowMessage(const std::string& text) {
  CMessageDlg message(parent_);
  message.ShowMessage(Q(text));
}

void QtOperatorQuestions::MessageBox(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, Q(title), Q(text), QMessageBox::Ok, parent_);
  box.exec();
}

bool QtOperatorQuestions::AskYesNo(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::Warning, Q(title), Q(text), QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // Enter answers Yes. Escape, or closing the box, answers No, so AskYesNo returns false.
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::string QtOperatorQuestions::GetSaveFileName(const std::string& proposedName,
                                                 const std::string& filter) {
  QFileDialog dialog(parent_, QStringLiteral("Save As"));
  PrepareFileDialog(dialog, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the operator type the name of a file that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  // An empty proposal leaves the name field as the dialog opens it.
  if (!proposedName.empty()) dialog.selectFile(Q(proposedName));
  return FileName(dialog);
}

std::string QtOperatorQuestions::GetOpenFileName(const std::string& filter) {
  QFileDialog dialog(parent_, QStringLiteral("Open"));
  PrepareFileDialog(dialog, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return FileName(dialog);
}

std::string QtOperatorQuestions::GetFolderName(const std::string& title, const std::string& start) {
  // Qt's own dialog rather than the desktop's, so that it takes the station's touch sizes.
  QFileDialog dialog(parent_, Q(title), Q(start));
  dialog.setObjectName(Q(title));
  dialog.setAccessibleName(Q(title));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setViewMode(QFileDialog::List);
  // Item rows, buttons, fields and tool buttons get touch sizes, and the appended FontSizeRule
  // gives every control the touch font's size.
  touch_style::ApplyTo(dialog,
                       QStringLiteral("QAbstractItemView::item { min-height: %1px; }"
                                      "QPushButton, QLineEdit, QComboBox { min-height: %2px; }"
                                      "QPushButton { min-width: %3px; }"
                                      "QToolButton { min-width: %4px; min-height: %4px; }")
                               .arg(touch_metrics::DROP_DOWN_ROW_HEIGHT)
                               .arg(touch_metrics::BUTTON_HEIGHT)
                               .arg(touch_metrics::ADMIN_BUTTON_WIDTH)
                               .arg(touch_metrics::ADMIN_ROW_HEIGHT) +
                           touch_style::FontSizeRule());
  // The size is the station window's less 40 px each way, shrunk further to the primary screen's
  // free area. With no primary screen the dialog keeps that full size.
  QSize size(touch_metrics::WINDOW_WIDTH - 40, touch_metrics::WINDOW_HEIGHT - 40);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableSize());
  }
  dialog.resize(size);
  return FileName(dialog);
}

void QtOperatorQuestions::Beep() {
  QApplication::beep();
}

}  // namespace windrel
