// The coil counters brought in step with the production journal as the window starts.
#include "CounterReconcile.h"
#include "DebugCheck.h"
#include "KorvaneDlg.h"

namespace windrel {

void CWinderDlg::BringCountersInStep() {
  const CountersInStep inStep = windrel::BringCountersInStep(Counters, store_, journalPath_);
  // Result 2: on record without ending the run.
  if (!inStep.trouble.empty()) DebugCheck(2, inStep.trouble, __FILE__, __LINE__);
  if (inStep.note.empty()) return;
  DebugCheck(2, inStep.note, __FILE__, __LINE__);
  JournalEvent(journal::EventKind::Station, inStep.note);
}

}  // namespace windrel
