#include "CMessageDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QTextEdit>
#include <QVBoxLayout>

namespace windrel {

namespace {

const QColor MESSAGE_BACKGROUND(120, 120, 190);

}  // namespace

CMessageDlg::CMessageDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Important Message"));
  setObjectName(QStringLiteral("Important Message"));
  // A caption but no close box: the operator answers with "Done".
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  QFont font(QStringLiteral("Serif"));
  font.setStyleHint(QFont::Serif);
  font.setPointSize(14);
  setFont(font);

  auto* group = new QGroupBox(QStringLiteral("Information"), this);
  group->setObjectName(QStringLiteral("Information"));

  messageBox_ = new QTextEdit(group);
  messageBox_->setObjectName(QStringLiteral("Message"));
  messageBox_->setAccessibleName(QStringLiteral("Information"));
  messageBox_->setReadOnly(true);
  messageBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  messageBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  messageBox_->setMinimumSize(440, 200);
  QPalette colours = messageBox_->palette();
  colours.setColor(QPalette::Base, MESSAGE_BACKGROUND);
  colours.setColor(QPalette::Text, Qt::black);
  messageBox_->setPalette(colours);
  // A finger drags the text up and down, or works a scroll bar wide enough to hit.
  QScroller::grabGesture(messageBox_->viewport(), QScroller::TouchGesture);
  messageBox_->verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { width: 28px; }"));

  auto* done = new QPushButton(QStringLiteral("Done"), group);
  done->setObjectName(QStringLiteral("Done"));
  done->setAccessibleName(QStringLiteral("Done"));
  done->setMinimumSize(140, 52);
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(done);
  auto* inside = new QVBoxLayout(group);
  inside->addWidget(messageBox_);
  inside->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  done->setFocus();
}

int CMessageDlg::ShowMessage(const QString& text) {
  // The text is shown as written: a file or coil name with markup characters stays readable.
  messageBox_->setPlainText(text);
  return exec();
}

void CMessageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  raise();
  activateWindow();
}

}  // namespace windrel
