// A journal of known content for the Production view's tests, written with plain SQLite from
// the journal's tables (not by the station's writer), and the records it holds, so a test
// computes what a filter must select from the same records.
//
// Three days of local time: 2026-03-01, 03-02 and 03-04 (none on 03-03), 450 coils in all,
// numbered in the order they started, with a coil in the last millisecond of 03-01 and one at
// the first of 03-02. Recipes Solenoid, Bobbin and Choke in turn, every tenth coil from a grid
// never saved; a few abandoned and interrupted, the newest still running. Each coil has its
// RUN COIL and Cycle Start commands, some a burst of link faults and a drive error; the first
// and last day begin with the station's start and a login that belong to no coil (it wound
// through the night between the first two).
#pragma once

#include <QDate>
#include <functional>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "Status.h"

namespace windrel::testing {

journal::Time LocalTime(QDate day, int hour, int minute, int second = 0, int millisecond = 0);

struct SampleJournal {
  SampleJournal();

  // Writes the records into a new journal file at `path`.
  Status Write(const std::string& path) const;

  // The numbers of the coils, or the ids of the events, that `selects` keeps, newest first.
  std::vector<std::int64_t> Coils(
      const std::function<bool(const journal::CoilRecord&)>& selects) const;
  std::vector<std::int64_t> Events(
      const std::function<bool(const journal::EventRecord&)>& selects) const;

  const journal::CoilRecord& Coil(std::int64_t number) const {
    return coils.at(static_cast<std::size_t>(number - 1));
  }

  std::vector<journal::CoilRecord> coils;    // oldest first; coil n at [n - 1]
  std::vector<journal::EventRecord> events;  // oldest first; event n at [n - 1]
};

inline const QDate FIRST_DAY{2026, 3, 1};
inline const QDate SECOND_DAY{2026, 3, 2};
inline const QDate EMPTY_DAY{2026, 3, 3};
inline const QDate LAST_DAY{2026, 3, 4};

// The local day a time falls on.
QDate DayOf(journal::Time time);

}  // namespace windrel::testing
