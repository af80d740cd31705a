#include "CWinderApp.h"

#include <algorithm>
#include <iostream>

#include "DebugLog.h"
#include "JournalWriter.h"
#include "KorvaneDlg.h"
#include "MessageRelay.h"
#include "PlantStation.h"
#include "QtOperatorQuestions.h"
#include "RegistryStore.h"
#include "SingleInstance.h"
#include "StopSignals.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// The settings' words are for the window, which loads them again and tells the operator.
class Unheard final : public MessageSink {
 public:
  void ShowMessage(const std::string&) override {}
};

// JournalDays and TrendDays as stored, before the window loads the settings: the writer keeps
// to them from its first moment.
void KeepStoredDays(RegistryStore& store, journal::WriterOptions& options) {
  Unheard unheard;
  SystemSetup settings(&store, &unheard);
  settings.LoadSettings();
  options.keepDays = std::clamp(settings.JournalDays, JOURNAL_DAYS_MIN, JOURNAL_DAYS_MAX);
  options.keepSampleDays = std::clamp(settings.TrendDays, TREND_DAYS_MIN, TREND_DAYS_MAX);
}

}  // namespace

CWinderApp::CWinderApp(int& argc, char** argv) : app_(argc, argv) {
  QApplication::setApplicationName(QString::fromLatin1(WINDOW_TITLE));
}

int CWinderApp::InitInstance() {
  // First, so that a stop asked for at any later moment runs the shutdown steps.
  StopSignals stop;
  SingleInstance instance(QString::fromLatin1(WINDOW_TITLE));
  if (instance.AskRunningCopyToShow()) return 0;
  QString error;
  if (!instance.Listen(&error)) {
    // The station must still come up; only a second copy could then start beside it.
    std::cerr << "windrel: no single-instance check (" << error.toStdString() << ")\n";
  }

  RegistryStore store(RegistryStore::DefaultPath());
  // The journal outlives the window, so that the window's last post (the close) is written.
  MessageRelay journalTroubles;
  // Before the journal's writer, whose commits wake the plant link's forwarder.
  PlantStation plant(store, journal::DefaultJournalPath());
  journal::WriterOptions journalOptions;
  journalOptions.path = journal::DefaultJournalPath();
  KeepStoredDays(store, journalOptions);
  journalOptions.tell = [&journalTroubles](const std::string& text) { journalTroubles.Tell(text); };
  journalOptions.written = [&plant] { plant.JournalWritten(); };
  journal::JournalWriter journal(std::move(journalOptions));
  plant.SetJournal(journal);
  CWinderDlg window(
      store,
      [](QWidget* parent) -> std::unique_ptr<OperatorQuestions> {
        return std::make_unique<QtOperatorQuestions>(parent);
      },
      plant.Tap());
  journalTroubles.Attach(window, window);
  plant.Attach(window);
  window.SetJournalPath(journal::DefaultJournalPath());
  QObject::connect(&instance, &SingleInstance::ShowRequested, &window, [&window] {
    window.show();
    window.raise();
    window.activateWindow();
    QApplication::alert(&window);
  });
  QObject::connect(&stop, &StopSignals::StopRequested, &window,
                   [&window] { window.EndRun(RunEnd::Terminated); });

  const RunEnd ended = window.DoModal();
  // Its last acknowledged marks go to the journal, which is still open.
  plant.Detach();
  journalTroubles.Detach();
  switch (ended) {
    case RunEnd::DebugLogQuit:
      return DEBUG_LOG_EXIT_CODE;
    default:
      return 0;
  }
}

}  // namespace windrel
