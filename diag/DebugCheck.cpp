#include "DebugCheck.h"

namespace windrel {

DebugLog& TheDebugLog() {
  // Never destroyed: worker threads may still check while static objects are torn down.
  static DebugLog* const LOG = new DebugLog();
  return *LOG;
}

void DebugLogSetState(int debugState) {
  TheDebugLog().SetState(debugState);
}

void DebugLogOpen(std::string_view title, DebugLogOwner* owner, int logSuccesses) {
  TheDebugLog().Open(title, owner, logSuccesses);
}

int DebugCheck(int result, std::string_view code, std::string_view file, int line) {
  return TheDebugLog().Check(result, code, file, line);
}

void DebugLogSuspend() {
  TheDebugLog().Suspend();
}
void DebugLogResume() {
  TheDebugLog().Resume();
}
int DebugLogClose() {
  return TheDebugLog().Close();
}

}  // namespace windrel
