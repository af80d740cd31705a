// The journal's values as a person reads them in the Production view: local times without the
// ISO decorations (those are for exported files), durations, outcomes and event kinds in words,
// and counts with their unit.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

#include "JournalEntry.h"

namespace windrel::journal {

// "2026-12-13 14:03:07" in the station's time zone.
QString LocalTimeText(Time time);
// "14:03:07".
QString LocalClockText(Time time);
// The end of something that began at `start`: its clock time when on the same day, else the
// whole time.
QString EndTimeText(Time start, Time end);
// "0:04:09", "27:00:00": whole seconds; empty when `to` is before `from`.
QString DurationText(Time from, Time to);

QString OutcomeLabel(Outcome outcome);           // "Completed", "Abandoned", ...
QString EventKindLabel(EventKind kind);          // "Link", "Drive error", ...
QString CoilMarkLabel(CoilMarkKind kind);        // "Cycle Start", "Stop", "Resume"
QString DirectionLabel(std::int32_t direction);  // the window's captions of the two directions

// "1 coil", "1,234 coils".
QString CountText(std::int64_t count, const QString& one, const QString& many);

// The local day as the half-open range [since, until) of the journal's filters.
struct DayRange {
  Time since;
  Time until;
};
DayRange LocalDay(QDate day);

}  // namespace windrel::journal
