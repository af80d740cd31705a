#include "CWinderApp.h"

#include <iostream>

#include "DebugLog.h"
#include "JournalWriter.h"
#include "KorvaneDlg.h"
#include "QtOperatorQuestions.h"
#include "RegistryStore.h"
#include "SingleInstance.h"
#include "StopSignals.h"

namespace windrel {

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
  CWinderDlg window(store, [](QWidget* parent) -> std::unique_ptr<OperatorQuestions> {
    return std::make_unique<QtOperatorQuestions>(parent);
  });
  window.SetJournalPath(journal::DefaultJournalPath());
  QObject::connect(&instance, &SingleInstance::ShowRequested, &window, [&window] {
    window.show();
    window.raise();
    window.activateWindow();
    QApplication::alert(&window);
  });
  QObject::connect(&stop, &StopSignals::StopRequested, &window,
                   [&window] { window.EndRun(RunEnd::Terminated); });

  switch (window.DoModal()) {
    case RunEnd::DebugLogQuit:
      return DEBUG_LOG_EXIT_CODE;
    default:
      return 0;
  }
}

}  // namespace windrel
