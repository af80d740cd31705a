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

  message_box_ = new QTextEdit(group);
  message_box_->setObjectName(QStringLiteral("Message"));
  message_box_->setAccessibleName(QStringLiteral("Information"));
  message_box_->setReadOnly(true);
  message_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  message_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  message_box_->setMinimumSize(440, 200);
  QPalette colours = message_box_->palette();
  colours.setColor(QPalette::Base, MESSAGE_BACKGROUND);
  colours.setColor(QPalette::Text, Qt::black);
  message_box_->setPalette(colours);
  // A finger drags the text up and down, or works a scroll bar wide enough to hit.
  QScroller::grabGesture(message_box_->viewport(), QScroller::TouchGesture);
  message_box_->verticalScrollBar()->setStyleSheet(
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
  inside->addWidget(message_box_);
  inside->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  done->setFocus();
}

int CMessageDlg::ShowMessage(const QString& text) {
  // The text is shown as written: a file or coil name with markup characters stays readable.
  message_box_->setPlainText(text);
  return exec();
}

void CMessageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  raise();
  activateWindow();
}

}  // namespace windrel
