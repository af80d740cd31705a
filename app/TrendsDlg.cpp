/*
 * Builds the Trends dialog: a mode row whose stacked page swaps between live-length buttons and
 * coil-stepping buttons, the chart beside a fixed-width pane of recipe rows, and a bottom row of
 * zoom, export and close buttons. The buttons only set the mode, length or following, then ask for
 * a trace through RequestLive, RequestSpan or RequestCoil, and the loader's answers arrive later
 * as events. No trace is asked for before the first showEvent. The refresh timer starts on show in
 * Live mode and stops on hide. The destructor ends the loader first.
 */
#include "TrendsDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "ProductionParts.h"
#include "TouchMetrics.h"
#include "TouchStyle.h"
#include "TrendChart.h"
#include "TrendRowsModel.h"

namespace windrel {

namespace {

using namespace std::chrono_literals;

// One button is made for each length, and the starting liveLength_ must be among them for a button
// to start checked.
constexpr std::chrono::minutes LIVE_LENGTHS[] = {1min, 5min, 30min, 240min};
constexpr auto REFRESH_EVERY = 1s;
// Wide enough for the three columns of the recipe's rows at the touch font.
constexpr int ROWS_PANE_WIDTH = 300;

// ChooseLength finds the button to check by comparing its text with this caption, so the two must
// stay the same; 30min gives "30 min".
QString LengthCaption(std::chrono::minutes length) {
  return QStringLiteral("%1 min").arg(length.count());
}

// A caption button that stays pressed while its choice holds.
QPushButton* MakeChoiceButton(const QString& caption, QWidget* parent) {
  QPushButton* button = MakeCaptionButton(caption, parent);
  button->setCheckable(true);
  return button;
}

// A line of text for the operator, named for tools by what it is; its accessible name follows
// its text.
QLabel* MakeLine(const QString& name, QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(name);
  // Plain text, so a recipe name or reason is shown as written and never as markup.
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(false);
  return line;
}

}  // namespace

TrendsDlg::TrendsDlg(const std::string& journalPath, OperatorQuestions& questions, QWidget* parent)
    : QDialog(parent), questions_(questions), ownFolders_(QDir::homePath().toStdString()) {
  setWindowTitle(QString::fromUtf8(TRENDS_CAPTION));
  NameByCaption(this, QString::fromUtf8(TRENDS_CAPTION));
  // The touch font first, so that every control made below takes it.
  touch_style::ApplyTo(*this, QStringLiteral("QLabel#Shown { font-weight: bold; }"
                                             "QPushButton:checked { font-weight: bold; }") +
                                  touch_style::FontSizeRule());

  chart_ = new trends::TrendChart(this);
  chart_->setObjectName(QStringLiteral("Trend Chart"));
  chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  shown_ = MakeLine(QStringLiteral("Shown"), this);
  marked_ = MakeLine(QStringLiteral("Marked Values"), this);
  note_ = MakeLine(QStringLiteral("Note"), this);
  note_->setWordWrap(true);

  auto* middle = new QHBoxLayout;
  // The chart takes all spare width; the rows pane beside it has a fixed width.
  middle->addWidget(chart_, 1);
  middle->addWidget(BuildRowsTable());

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 8, 8);
  page->setSpacing(6);
  page->addWidget(BuildModeRow());
  page->addWidget(shown_);
  page->addLayout(middle, 1);
  page->addWidget(marked_);
  page->addWidget(BuildButtonRow());

  // Only made here; showEvent starts it and hideEvent stops it.
  refresh_ = new QTimer(this);
  refresh_->setInterval(REFRESH_EVERY);
  connect(refresh_, &QTimer::timeout, this, &TrendsDlg::OnRefresh);
  connect(chart_, &trends::TrendChart::SpanRequested, this, &TrendsDlg::OnSpanRequested);
  connect(chart_, &trends::TrendChart::TimeMarked, this, &TrendsDlg::OnTimeMarked);

  // The callback runs on the loader's thread, so it only posts. It captures this, which stays
  // valid because the destructor ends the loader before anything else goes.
  loader_ = std::make_unique<trends::TrendLoader>(
      journalPath, [this](trends::TrendAnswer answer) { PostAnswer(std::move(answer)); });

  // SetMode needs the mode buttons built above. Request ignores this start until showEvent sets
  // started_.
  SetMode(TrendMode::Live);
  // Touch size, shrunk to the primary screen's available size when that is smaller; with no screen
  // it stays at the touch size.
  QSize size(touch_metrics::WINDOW_WIDTH, touch_metrics::WINDOW_HEIGHT);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableSize());
  }
  resize(size);
}

TrendsDlg::~TrendsDlg() {
  // The loader's thread first: it may be handing an answer to this dialog.
  loader_.reset();
}

QWidget* TrendsDlg::BuildModeRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  live_ = MakeChoiceButton(QStringLiteral("Live"), row);
  coilMode_ = MakeChoiceButton(QStringLiteral("Coil"), row);
  auto* modes = new QButtonGroup(row);
  modes->addButton(live_);
  modes->addButton(coilMode_);
  // Page 0 holds the live buttons and page 1 the coil buttons, the order SetMode picks by.
  modeButtons_ = new QStackedWidget(row);
  modeButtons_->setObjectName(QStringLiteral("Mode Buttons"));
  modeButtons_->addWidget(BuildLiveButtons());
  modeButtons_->addWidget(BuildCoilButtons());
  layout->addWidget(live_);
  layout->addWidget(coilMode_);
  layout->addSpacing(touch_metrics::ADMIN_SPACING * 2);
  layout->addWidget(modeButtons_, 1);
  connect(live_, &QPushButton::clicked, this, &TrendsDlg::ShowLive);
  connect(coilMode_, &QPushButton::clicked, this, [this] {
    // Tapping Coil while already in Coil does nothing. Otherwise it returns to the coil last shown
    // or, before any coil came, to the number last asked for (0: the last coil).
    if (mode_ != TrendMode::Coil) ShowCoil(coil_ ? coil_->number : askedCoil_);
  });
  return row;
}

QWidget* TrendsDlg::BuildLiveButtons() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  lengths_ = new QButtonGroup(page);
  for (const std::chrono::minutes length : LIVE_LENGTHS) {
    QPushButton* button = MakeChoiceButton(LengthCaption(length), page);
    button->setChecked(length == liveLength_);
    lengths_->addButton(button);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, length] { ChooseLength(length); });
  }
  layout->addStretch(1);
  followNow_ = MakeCaptionButton(QStringLiteral("Now"), page);
  layout->addWidget(followNow_);
  connect(followNow_, &QPushButton::clicked, this, [this] {
    // Only following is turned back on and the span up to now read; the mode stays Live, the only
    // mode these buttons show in.
    following_ = true;
    RequestLive();
  });
  return page;
}

QWidget* TrendsDlg::BuildCoilButtons() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  earlier_ = MakeCaptionButton(QStringLiteral("Earlier coil"), page);
  later_ = MakeCaptionButton(QStringLiteral("Later coil"), page);
  last_ = MakeCaptionButton(QStringLiteral("Last coil"), page);
  whole_ = MakeCaptionButton(QStringLiteral("Whole coil"), page);
  for (QPushButton* button : {earlier_, later_, last_}) layout->addWidget(button);
  layout->addStretch(1);
  layout->addWidget(whole_);
  connect(earlier_, &QPushButton::clicked, this, [this] { ShowCoil(earlierCoil_); });
  connect(later_, &QPushButton::clicked, this, [this] { ShowCoil(laterCoil_); });
  // 0 asks the loader for the last coil.
  connect(last_, &QPushButton::clicked, this, [this] { ShowCoil(0); });
  connect(whole_, &QPushButton::clicked, this, [this] {
    // An unzoomed read of the shown coil, which sets its range afresh from the whole trace.
    if (coil_) RequestCoil(coil_->number);
  });
  return page;
}

QWidget* TrendsDlg::BuildRowsTable() {
  rowsPane_ = new QWidget(this);
  rowsPane_->setObjectName(QStringLiteral("Recipe Rows Pane"));
  rows_ = new TrendRowsModel(rowsPane_);
  rowsTitle_ = MakeLine(QStringLiteral("Rows Of"), rowsPane_);
  rowsTitle_->setWordWrap(true);
  rowsTable_ = MakeJournalList(QStringLiteral("Recipe Rows"), rows_, rowsPane_);
  WrapHeadings(*rowsTable_);
  // The widths fit these sample texts, one for each column in Column order.
  FitColumns(*rowsTable_,
             {QStringLiteral("9999"), QStringLiteral("-99999.9"), QStringLiteral("9999.9")});
  auto* layout = new QVBoxLayout(rowsPane_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rowsTitle_);
  layout->addWidget(rowsTable_, 1);
  // Shown in both modes: the chart keeps its width, and a trace is read for it once.
  rowsPane_->setFixedWidth(ROWS_PANE_WIDTH);
  return rowsPane_;
}

QWidget* TrendsDlg::BuildButtonRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* zoomIn = MakeCaptionButton(QStringLiteral("Zoom in"), row);
  QPushButton* zoomOut = MakeCaptionButton(QStringLiteral("Zoom out"), row);
  QPushButton* csv = MakeCaptionButton(QStringLiteral("Export CSV"), row);
  QPushButton* png = MakeCaptionButton(QStringLiteral("Export PNG"), row);
  QPushButton* close = MakeCaptionButton(QStringLiteral("Close"), row);
  for (QPushButton* button : {zoomIn, zoomOut, csv, png}) layout->addWidget(button);
  layout->addWidget(note_, 1);
  layout->addWidget(close);
  connect(zoomIn, &QPushButton::clicked, this, [this] { chart_->ZoomBy(2.0); });
  connect(zoomOut, &QPushButton::clicked, this, [this] { chart_->ZoomBy(0.5); });
  connect(csv, &QPushButton::clicked, this, &TrendsDlg::OnExportCsv);
  connect(png, &QPushButton::clicked, this, &TrendsDlg::OnExportPng);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  return row;
}

void TrendsDlg::SetRefreshInterval(std::chrono::milliseconds every) {
  refresh_->setInterval(every);
}

void TrendsDlg::SetRowHeadings(const QString& position, const QString& speed) {
  rows_->SetHeadings(position, speed);
}

std::optional<std::int64_t> TrendsDlg::ShownCoil() const {
  // None in Live, before any coil answer, or while the chart still holds a live trace after
  // switching to Coil. Export uses this both for the file's name and to refuse a coil export with
  // nothing shown.
  if (mode_ != TrendMode::Coil || !coil_ || !chartShowsCoil_) return std::nullopt;
  return coil_->number;
}

void TrendsDlg::SetMode(TrendMode mode) {
  // Only the buttons and the page change; the caller asks for the trace.
  mode_ = mode;
  live_->setChecked(mode == TrendMode::Live);
  coilMode_->setChecked(mode == TrendMode::Coil);
  modeButtons_->setCurrentIndex(mode == TrendMode::Live ? 0 : 1);
}

void TrendsDlg::ShowLive() {
  SetMode(TrendMode::Live);
  // The caption changes at once, before the answer arrives.
  following_ = true;
  ShowLiveLine();
  RequestLive();
}

void TrendsDlg::ShowCoil(std::int64_t number) {
  SetMode(TrendMode::Coil);
  // Kept so that showEvent and the Coil button can ask for it again before an answer has named the
  // coil.
  askedCoil_ = number;
  RequestCoil(number);
}

void TrendsDlg::ChooseLength(std::chrono::minutes length) {
  liveLength_ = length;
  for (QAbstractButton* button : lengths_->buttons()) {
    button->setChecked(button->text() == LengthCaption(length));
  }
  // While following, the new length is read back from now.
  if (following_) {
    RequestLive();
    return;
  }
  // Looking back, the new length ends where the span shown ends.
  const trends::TrendSpan shown = chart_->Span();
  // Clamped to the clock, so a span panned past now never ends in the future. For example, a span
  // shown up to 10:20 with the clock at 10:15 and a 30 min length asks for 09:45 to 10:15.
  const journal::Time end = std::min(shown.to, now_());
  RequestSpan({end - length, end});
  ShowLiveLine();
}

void TrendsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The refresh runs only while the dialog is shown in Live; a Coil view shown first leaves it
  // off.
  if (mode_ == TrendMode::Live) refresh_->start();
  // The first trace is asked for once the chart has its width, and with the clock the dialog
  // was given.
  if (!started_) {
    // Set before the request, because Request drops every call made while started_ is false.
    started_ = true;
    if (mode_ == TrendMode::Live) {
      RequestLive();
    } else {
      RequestCoil(askedCoil_);
    }
  }
}

void TrendsDlg::hideEvent(QHideEvent* event) {
  // Stopped before the base handler, so no refresh fires while the dialog is hidden.
  refresh_->stop();
  QDialog::hideEvent(event);
}

}  // namespace windrel
