// What every drive function of the winding core works with: the drive link, the register
// associations and where operator messages go. The operator window builds one for the inline
// mode; the worker mode builds one with `onWorker` set, so the debug log names the exchanges the
// way the worker threads write them ("ObjPtr->DriveController...").
//
// Every exchange is a checked call (DebugCheck) with the code text of the station's source. The
// functions that keep successes out of the log bracket their own exchanges with DebugLogSuspend /
// DebugLogResume; a worker's outer bracket around them nests.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "ControlData.h"
#include "DriveLink.h"
#include "MessageSink.h"

namespace windrel {

class RowAccount;

struct DriveAccess {
  DriveLink& link;
  const ControlDataRecord& associations;
  MessageSink& messages;
  bool onWorker = false;
  // Requested when the window closes under a worker: the functions end after the exchange in
  // progress, making no further exchange and logging none (a write not made is no failure).
  std::stop_token stop{};
  // Told of every row written into the drive's queue and every row the drive reached first
  // (RowAccount.h); none for exchanges that keep no account.
  RowAccount* rows = nullptr;
  // Texts for the operator that are told without holding the line: the drive side goes on
  // while they are open. None: they go to `messages`.
  MessageSink* notices = nullptr;
  // For a command that sets the machine going (Cycle Start, Cycle Resume, Home), just before
  // its command is written: lets a Cycle Stop that waits for the line go first, and says whether
  // the command still stands (false once a stop touched after it has gone out). None: it
  // always stands.
  std::function<bool()> motionStands{};
  // The same line without letting anything through first, for that command's own write, so
  // that a stop touched after the check follows it instead of overtaking it. None: `link`.
  DriveLink* direct = nullptr;
};

// Tells the operator `text` without holding the line where the access allows it.
void Notify(const DriveAccess& access, const std::string& text);
// Whether a command that sets the machine going still stands (see motionStands).
bool MotionStands(const DriveAccess& access);
// `access` over the line that lets nothing through first.
DriveAccess Direct(const DriveAccess& access);

// Whether the window is closing under this access's worker.
inline bool Stopping(const DriveAccess& access) {
  return access.stop.stop_requested();
}

// The code text as the thread that runs it writes it: on a worker every DriveController,
// SystemAdminSetup and krmdata is reached through "ObjPtr->".
std::string CodeText(std::string_view inlineText, bool onWorker);

// "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *)
// SystemAdminSetup.ControlData.Register[i].Data, data, strlen((char *)data))"
std::string RegisterWriteCode(int index, bool onWorker);
// The same write to the address held in mem_addr (tension list, row queue).
std::string MemAddrWriteCode(bool onWorker);

// Writes `value` to the parameter of association `index` as a checked call; true when the
// drive acknowledged. While stopping nothing is written or logged, and the result is false. `file`
// and `line` say where the call stands in the source.
bool WriteRegister(const DriveAccess& access, int index, std::string_view value, const char* file,
                   int line);
// The same with the drive's whole answer, for a command whose outcome the operator is told.
// While stopping nothing is written or logged, and the answer is that the port is closing.
LinkResult WriteRegisterAnswer(const DriveAccess& access, int index, std::string_view value,
                               const char* file, int line);
// Writes `value` to `parameter` as a checked call with the given code text.
bool WriteChecked(const DriveAccess& access, std::string_view parameter, std::string_view value,
                  const std::string& code, const char* file, int line);

}  // namespace windrel

// Checked writes that name the line they stand on.
#define WRITE_REGISTER(access, index, value) \
  ::windrel::WriteRegister((access), (index), (value), __FILE__, __LINE__)
#define WRITE_REGISTER_ANSWER(access, index, value) \
  ::windrel::WriteRegisterAnswer((access), (index), (value), __FILE__, __LINE__)
#define WRITE_CHECKED(access, parameter, value, code) \
  ::windrel::WriteChecked((access), (parameter), (value), (code), __FILE__, __LINE__)
