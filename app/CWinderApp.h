// The station's application object: one copy per session, then the operator window, run until
// it is closed.
#pragma once

#include <QApplication>

namespace windrel {

class CWinderApp {
 public:
  CWinderApp(int& argc, char** argv);

  // Raises a copy that already runs and returns 0; otherwise runs the operator window with the
  // settings store and the production journal of this machine and returns the process's exit code:
  // 0 after a confirmed close or a stop signal, DEBUG_LOG_EXIT_CODE when a failed checked call
  // ended the run.
  int InitInstance();

 private:
  QApplication app_;
};

}  // namespace windrel
