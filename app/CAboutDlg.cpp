/*
 * Builds the about box: a coil picture painted at run time beside plain text about the maker, an
 * OK button that accepts, and a button captioned with the web address that opens the web page
 * while the box stays open. The page opens through the desktop's default handler, or through the
 * program named in WINDREL_VIEWER when that variable is set. A warning box appears when neither
 * one starts.
 */
#include "CAboutDlg.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace windrel {

namespace {

const char* const ABOUT_TEXT =
    "Korvane Mfg.\n"
    "Windrel Version 1.0\n"
    "Software by the Korvane Mfg. Controls Group\n"
    "Support: +1 (555) 010-4477\n"
    "Copyright \u00a9 2025 Korvane Mfg.";

// A spool with wire wound on it, drawn here so the program ships no picture files.
QPixmap CoilPicture(int size) {
  QPixmap picture(size, size);
  // The transparent fill lets only the painted shapes show against the dialog.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QColor flange(90, 90, 110);
  const QColor copper(196, 110, 48);
  // Every coordinate is a fraction of `size`; at 160 the core spans x 35.2 to 124.8 and y 28.8 to
  // 131.2.
  const QRectF core(s * 0.22, s * 0.18, s * 0.56, s * 0.64);
  painter.setPen(Qt::NoPen);
  painter.setBrush(copper);
  painter.drawRect(core);
  painter.setPen(QPen(copper.darker(150), s * 0.012));
  // Winding lines repeat every 0.045 of the size (7.2 px at 160), and each one drops by 0.02 of
  // the size across its width so it slants.
  for (qreal y = core.top() + s * 0.03; y < core.bottom(); y += s * 0.045) {
    painter.drawLine(QPointF(core.left(), y), QPointF(core.right(), y + s * 0.02));
  }
  painter.setPen(QPen(flange.darker(130), s * 0.01));
  painter.setBrush(flange);
  // The flanges are drawn after the core and its lines, and they end exactly at its top (0.18) and
  // bottom (0.82), so they cap the winding.
  painter.drawRoundedRect(QRectF(s * 0.12, s * 0.08, s * 0.76, s * 0.1), s * 0.03, s * 0.03);
  painter.drawRoundedRect(QRectF(s * 0.12, s * 0.82, s * 0.76, s * 0.1), s * 0.03, s * 0.03);
  // The wire leaving the coil.
  QPainterPath lead;
  // The lead starts on the core's right edge, 0.1 of the size below its top, and curves out to the
  // upper right corner.
  lead.moveTo(core.right(), core.top() + s * 0.1);
  lead.cubicTo(s * 0.95, s * 0.2, s * 0.9, s * 0.02, s * 0.98, s * 0.02);
  painter.setPen(QPen(copper, s * 0.02));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(lead);
  return picture;
}

QPushButton* Button(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(caption);
  button->setAccessibleName(caption);
  button->setMinimumHeight(48);
  // The width is at least 120 and at least 24 more than the hint: a hint of 140 gives 164.
  button->setMinimumWidth(std::max(120, button->sizeHint().width() + 24));
  return button;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Korvane Mfg."));
  setObjectName(QStringLiteral("About Korvane Mfg."));
  QFont larger = font();
  larger.setPointSize(13);
  setFont(larger);

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Picture"));
  picture->setAccessibleName(QStringLiteral("Korvane Mfg. coil"));
  picture->setPixmap(CoilPicture(160));

  auto* text = new QLabel(QString::fromUtf8(ABOUT_TEXT), this);
  text->setObjectName(QStringLiteral("AboutText"));
  text->setAccessibleName(text->text());
  // Plain text format keeps the characters from being read as rich-text markup.
  text->setTextFormat(Qt::PlainText);

  QPushButton* web = Button(QString::fromLatin1(MAKER_WEB_ADDRESS), this);
  // Only OK is the default, so Enter accepts rather than opening the page.
  web->setAutoDefault(false);
  connect(web, &QPushButton::clicked, this, &CAboutDlg::OnWebAddress);
  QPushButton* ok = Button(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(web);
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QGridLayout(this);
  layout->setHorizontalSpacing(16);
  // The picture spans both rows of column 0; the text and the buttons share column 1.
  layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(text, 0, 1, Qt::AlignTop);
  layout->addLayout(buttons, 1, 1, Qt::AlignBottom);
}

void CAboutDlg::OnWebAddress() {
  const QString page = QString::fromLatin1(MAKER_WEB_PAGE);
  // WINDREL_VIEWER names another program to open it with, so tests never start a browser.
  const QString viewer = qEnvironmentVariable("WINDREL_VIEWER");
  const bool started = viewer.isEmpty() ? QDesktopServices::openUrl(QUrl(page))
                                        : QProcess::startDetached(viewer, {page});
  if (!started) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Could not open %1: no program to show web pages was "
                                        "found.")
                             .arg(page));
  }
}

}  // namespace windrel
