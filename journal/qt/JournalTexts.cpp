/*
 * Turns journal times, durations, enums and counts into the texts the lists and windows show.
 * Times go through QDateTime in the system's local zone at millisecond precision, and LocalDay
 * goes the other way, from a local date back to journal times.
 */
#include "JournalTexts.h"

#include <QDateTime>
#include <QLocale>
#include <chrono>

namespace windrel::journal {

namespace {

// Sub-millisecond parts are dropped before the conversion.
QDateTime Local(Time time) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

Time FromLocal(const QDateTime& local) {
  return Time(std::chrono::duration_cast<Clock::duration>(
      std::chrono::milliseconds(local.toMSecsSinceEpoch())));
}

}  // namespace

QString LocalTimeText(Time time) {
  return Local(time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString LocalClockText(Time time) {
  return Local(time).toString(QStringLiteral("HH:mm:ss"));
}

QString EndTimeText(Time start, Time end) {
  // Compared as local dates: a start at 23:50 and an end at 00:10 the next day give the full time.
  return Local(start).date() == Local(end).date() ? LocalClockText(end) : LocalTimeText(end);
}

QString DurationText(Time from, Time to) {
  if (to < from) return {};
  // Hours are not wrapped at a day: 97200 seconds give 27:00:00, and 249 give 0:04:09.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString OutcomeLabel(Outcome outcome) {
  switch (outcome) {
    case Outcome::Running:
      return QStringLiteral("Running");
    case Outcome::Completed:
      return QStringLiteral("Completed");
    case Outcome::Abandoned:
      return QStringLiteral("Abandoned");
    case Outcome::Interrupted:
      return QStringLiteral("Interrupted");
  }
  // Reached only by a value outside the enum, which shows as empty.
  return {};
}

QString EventKindLabel(EventKind kind) {
  switch (kind) {
    case EventKind::Link:
      return QStringLiteral("Link");
    case EventKind::DriveError:
      return QStringLiteral("Drive error");
    case EventKind::StaleRow:
      return QStringLiteral("Stale row");
    case EventKind::Message:
      return QStringLiteral("Message");
    case EventKind::Command:
      return QStringLiteral("Command");
    case EventKind::Login:
      return QStringLiteral("Login");
    case EventKind::Settings:
      return QStringLiteral("Settings");
    case EventKind::Associations:
      return QStringLiteral("Associations");
    case EventKind::Recipe:
      return QStringLiteral("Recipe");
    case EventKind::Station:
      return QStringLiteral("Station");
  }
  return {};
}

QString CoilMarkLabel(CoilMarkKind kind) {
  switch (kind) {
    case CoilMarkKind::CycleStart:
      return QStringLiteral("Cycle Start");
    case CoilMarkKind::Stop:
      return QStringLiteral("Stop");
    case CoilMarkKind::Resume:
      return QStringLiteral("Resume");
  }
  return {};
}

QString DirectionLabel(std::int32_t direction) {
  // Only 0 is the counter-clockwise direction; any other value reads as clockwise.
  return direction == 0 ? QStringLiteral("Top Coming (CCW)") : QStringLiteral("Top Going (CW)");
}

QString CountText(std::int64_t count, const QString& one, const QString& many) {
  // Grouped by thousands as the station's English texts are, whatever the system's locale.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  // 1234 with "coil" and "coils" gives "1,234 coils"; only exactly 1 takes the singular, so 0
  // takes the plural.
  return english.toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') +
         (count == 1 ? one : many);
}

// The next day's start bounds the range, so that instant itself falls outside it.
DayRange LocalDay(QDate day) {
  // Days are not always 24 hours long: the clock may be put forward or back in between.
  return {FromLocal(day.startOfDay()), FromLocal(day.addDays(1).startOfDay())};
}

}  // namespace windrel::journal
