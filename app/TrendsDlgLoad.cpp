// The Trends view's traces: what it asks the loader for, and what it shows of each answer. Only
// the answer to the request made last is shown; an older one that comes late is dropped.
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "JournalTexts.h"
#include "ThreadHandOver.h"
#include "TrendChart.h"
#include "TrendRowAt.h"
#include "TrendRowsModel.h"
#include "TrendsDlg.h"

namespace windrel {

namespace {

using namespace std::chrono_literals;

// The channel of the loader's answers to the dialog's thread (see ThreadHandOver.h).
char TREND_ANSWERS = 0;

// An answer posted to the dialog. Built whole before it is handed over, so that the dialog's
// thread reads nothing of it that the loader's thread writes afterwards (a functor queued with
// invokeMethod is built inside Qt, after any hand-over could be marked).
class PostedAnswer final : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto REGISTERED = static_cast<QEvent::Type>(QEvent::registerEventType());
    return REGISTERED;
  }
  explicit PostedAnswer(trends::TrendAnswer answer) : QEvent(Kind()), answer_(std::move(answer)) {}
  trends::TrendAnswer Take() { return std::move(answer_); }

 private:
  trends::TrendAnswer answer_;
};

// How far back the live view may be panned: as far as the journal keeps samples.
constexpr auto LIVE_LOOK_BACK = std::chrono::days(30);

QString SpanText(const trends::TrendSpan& span) {
  return journal::LocalTimeText(span.from) + QStringLiteral(" to ") +
         journal::EndTimeText(span.from, span.to);
}

QString CoilLine(const journal::CoilRecord& coil) {
  const QString recipe =
      coil.recipe.empty() ? QStringLiteral("unsaved recipe") : QString::fromStdString(coil.recipe);
  QString line =
      QStringLiteral("Coil %1   %2   %3   started %4")
          .arg(coil.number)
          .arg(recipe, journal::OutcomeLabel(coil.outcome), journal::LocalTimeText(coil.started));
  line += coil.ended ? QStringLiteral("   ended ") + journal::EndTimeText(coil.started, *coil.ended)
                     : QStringLiteral("   still running");
  return line;
}

}  // namespace

void TrendsDlg::PostAnswer(trends::TrendAnswer answer) {
  auto* event = new PostedAnswer(std::move(answer));
  HandOverFrom(&TREND_ANSWERS);
  // Qt owns the event from here. The loader ends before the dialog's QObject does, so nothing
  // is posted to a dialog being destroyed; what waits when it goes, Qt drops with it.
  QCoreApplication::postEvent(this, event);
}

void TrendsDlg::customEvent(QEvent* event) {
  // Before anything of the event is read.
  HandOverTo(&TREND_ANSWERS);
  if (event->type() != PostedAnswer::Kind()) {
    QDialog::customEvent(event);
    return;
  }
  OnAnswer(static_cast<PostedAnswer*>(event)->Take());
}

void TrendsDlg::Request(trends::TrendRequest request) {
  if (!started_) return;
  request.id = ++lastRequest_;
  lastRequestZoomed_ = request.zoomed;
  requestedSpan_ = request.span;
  loader_->Request(request);
}

trends::TrendSpan TrendsDlg::LiveLimits(journal::Time now) const {
  return {now - LIVE_LOOK_BACK, now};
}

void TrendsDlg::RequestLive() {
  const journal::Time now = now_();
  requestedLimits_ = LiveLimits(now);
  followNow_->setEnabled(!following_);
  ShowLiveLine();
  RequestSpan({now - liveLength_, now});
}

void TrendsDlg::RequestSpan(const trends::TrendSpan& span) {
  Request({0, std::nullopt, span, false, chart_->PlotColumns()});
}

void TrendsDlg::RequestCoil(std::int64_t number) {
  Request({0, number, {}, false, chart_->PlotColumns()});
}

void TrendsDlg::OnRefresh() {
  // A read slower than the refresh is let finish: asking again would replace it each time and
  // the view would never show anything.
  if (mode_ == TrendMode::Live && following_ && answered_ == lastRequest_) RequestLive();
}

void TrendsDlg::OnSpanRequested(const trends::TrendSpan& span) {
  // The chart asks for the span it already shows when its width changed (the recipe's rows
  // shown or hidden, the window resized): the same trace again, a bucket a column, and the
  // operator has moved nothing.
  const journal::SampleTrace& shown = chart_->Trace();
  if (span.from == shown.from && span.to == shown.to) {
    ReadAgain();
    return;
  }
  if (mode_ == TrendMode::Live) {
    following_ = false;
    followNow_->setEnabled(true);
    requestedLimits_ = LiveLimits(now_());
    RequestSpan(span);
    ShowLiveLine();
    return;
  }
  if (!coil_) return;
  whole_->setEnabled(true);
  requestedLimits_ = coilLimits_;
  Request({0, coil_->number, span, true, chart_->PlotColumns()});
}

void TrendsDlg::ReadAgain() {
  if (mode_ == TrendMode::Live) {
    if (following_) {
      RequestLive();
    } else {
      RequestSpan(chart_->Span());
    }
  } else if (coil_ && chartShowsCoil_) {
    if (lastRequestZoomed_) {
      Request({0, coil_->number, chart_->Span(), true, chart_->PlotColumns()});
    } else {
      RequestCoil(coil_->number);
    }
  }
}

void TrendsDlg::OnAnswer(trends::TrendAnswer answer) {
  if (answer.id != lastRequest_) return;
  answered_ = answer.id;
  ++answersShown_;
  if (!answer.status) {
    ShowNote(QString::fromStdString(answer.status.Reason()), true);
    // A coil that is not there leaves the one shown as it was; a live span without a journal
    // shows nothing.
    if (mode_ == TrendMode::Live) {
      chartShowsCoil_ = false;
      chart_->SetTrace(
          journal::SampleTrace{requestedSpan_.from, requestedSpan_.to, chart_->PlotColumns(), {}},
          requestedLimits_);
    }
    return;
  }
  ShowNote({}, false);
  if (mode_ == TrendMode::Live) {
    ShowLiveAnswer(answer);
  } else {
    ShowCoilAnswer(answer);
  }
  ShowMarkedValues();
}

void TrendsDlg::ShowLiveAnswer(trends::TrendAnswer& answer) {
  chartShowsCoil_ = false;
  runningCoil_ = answer.coil;
  if (runningCoil_) {
    ShowRecipeRows(answer);
  } else if (rowsCoil_ != 0) {
    rows_->Clear();
    rowsCoil_ = 0;
  }
  ShowRowsTitle();
  chart_->SetTrace(std::move(answer.trace), requestedLimits_);
  ShowLiveLine();
}

void TrendsDlg::ShowCoilAnswer(trends::TrendAnswer& answer) {
  if (!answer.coil) return;
  coil_ = std::move(answer.coil);
  earlierCoil_ = answer.earlierCoil;
  laterCoil_ = answer.laterCoil;
  earlier_->setEnabled(earlierCoil_ != 0);
  later_->setEnabled(laterCoil_ != 0);
  shown_->setText(CoilLine(*coil_));
  shown_->setAccessibleName(shown_->text());
  ShowRecipeRows(answer);
  ShowRowsTitle();
  // A whole trace sets the coil's range afresh (a running coil grows); a coil without samples
  // still has a moment to show.
  if (!lastRequestZoomed_) {
    if (answer.trace.to <= answer.trace.from) answer.trace.to = answer.trace.from + 1ms;
    coilLimits_ = {answer.trace.from, answer.trace.to};
  }
  chart_->SetTrace(std::move(answer.trace), coilLimits_);
  chartShowsCoil_ = true;
  whole_->setEnabled(lastRequestZoomed_);
}

void TrendsDlg::ShowRecipeRows(const trends::TrendAnswer& answer) {
  const std::int64_t number = answer.coil ? answer.coil->number : 0;
  if (number == rowsCoil_) return;
  rowsCoil_ = number;
  if (!answer.recipeStatus) {
    rows_->Clear();
    ShowNote(QStringLiteral("The recipe's rows are not on record: ") +
                 QString::fromStdString(answer.recipeStatus.Reason()),
             true);
    return;
  }
  if (const Status rows = rows_->ShowRecipe(answer.krm); !rows) {
    ShowNote(QStringLiteral("The recipe's rows cannot be read: ") +
                 QString::fromStdString(rows.Reason()),
             true);
  }
}

void TrendsDlg::ShowRowsTitle() {
  QString title;
  if (mode_ == TrendMode::Coil) {
    title = coil_ ? QStringLiteral("Rows of coil %1").arg(coil_->number) : QString();
  } else {
    title = runningCoil_ ? QStringLiteral("Rows of coil %1, running").arg(runningCoil_->number)
                         : QStringLiteral("No coil running");
  }
  rowsTitle_->setText(title);
  rowsTitle_->setAccessibleName(title);
}

void TrendsDlg::OnTimeMarked(journal::Time time) {
  ShowMarkedValues();
  // Live, the rows are those of the coil running: a time before its RUN COIL was another's.
  const bool rowsRanThen =
      mode_ == TrendMode::Coil ? chartShowsCoil_ : runningCoil_ && time >= runningCoil_->started;
  const std::optional<std::int32_t> row =
      rowsRanThen ? trends::RowAt(chart_->Trace(), time) : std::nullopt;
  if (!row || *row >= rows_->rowCount()) {
    rowsTable_->clearSelection();
    return;
  }
  rowsTable_->selectRow(*row);
  rowsTable_->scrollTo(rows_->index(*row, 0), QAbstractItemView::PositionAtCenter);
}

void TrendsDlg::ShowMarkedValues() {
  marked_->setText(chart_->MarkedValuesText());
  marked_->setAccessibleName(marked_->text());
}

void TrendsDlg::ShowNote(const QString& text, bool trouble) {
  note_->setText(text);
  note_->setAccessibleName(text);
  note_->setStyleSheet(trouble ? QStringLiteral("color: #b00000;") : QString());
}

void TrendsDlg::ShowLiveLine() {
  if (mode_ != TrendMode::Live) return;
  const QString length = QStringLiteral("%1 min").arg(liveLength_.count());
  shown_->setText(following_
                      ? QStringLiteral("Live: the last %1, following the machine").arg(length)
                      : QStringLiteral("Live: %1 (tap Now to follow the machine)")
                            .arg(SpanText(chart_->Span())));
  shown_->setAccessibleName(shown_->text());
}

}  // namespace windrel
