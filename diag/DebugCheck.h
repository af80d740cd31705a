// The process-wide debug log and the checked-call macro the station's code uses.
#pragma once

#include <string_view>

#include "DebugLog.h"

namespace windrel {

DebugLog& TheDebugLog();

void DebugLogSetState(int debugState);
void DebugLogOpen(std::string_view title, DebugLogOwner* owner, int logSuccesses);
int DebugCheck(int result, std::string_view code, std::string_view file, int line);
void DebugLogSuspend();
void DebugLogResume();
int DebugLogClose();

}  // namespace windrel

// Evaluates `expr` exactly once and records its value, its text and where it stands. Yields
// nothing: a caller that needs the value assigns it inside the expression, e.g.
// DEBUG_CHECK(0 != (result = DriveController.ReadValue(...))).
#define DEBUG_CHECK(expr) \
  ((void)::windrel::DebugCheck(static_cast<int>(expr), #expr, __FILE__, __LINE__))
