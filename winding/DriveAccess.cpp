/*
 * Builds the code texts that the debug log records for drive exchanges, and makes the checked
 * writes. CodeText rewrites the inline code text for worker threads; RegisterWriteCode and
 * MemAddrWriteCode pass their text through it. WriteRegister and WriteRegisterAnswer turn a
 * register index into the parameter text held in the associations, then write through the link and
 * report the outcome to DebugCheck. Every write first checks Stopping, so once a stop is requested
 * nothing is written or logged. Notify, MotionStands and Direct choose where a command's text goes
 * and which line its write takes.
 */
#include "DriveAccess.h"

#include <array>
#include <cctype>

#include "DebugCheck.h"
#include "DriveParameters.h"

namespace windrel {

// Inline text comes back unchanged. On a worker, each whole member name gets "ObjPtr->" in front
// of it, so "&(DriveController)" becomes "&(ObjPtr->DriveController)".
std::string CodeText(std::string_view inlineText, bool onWorker) {
  if (!onWorker) return std::string(inlineText);
  static constexpr std::array<std::string_view, 3> MEMBERS = {"DriveController", "SystemAdminSetup",
                                                              "krmdata"};
  std::string text;
  std::size_t at = 0;
  while (at < inlineText.size()) {
    bool prefixed = false;
    for (std::string_view member : MEMBERS) {
      if (inlineText.substr(at, member.size()) != member) continue;
      // Only whole names: "&(DriveController)" but not "MyDriveController".
      const bool startsName =
          at == 0 || !(std::isalnum(static_cast<unsigned char>(inlineText[at - 1])) ||
                       inlineText[at - 1] == '_' || inlineText[at - 1] == '>');
      // A name right after '>' is already reached through a pointer, so it is not prefixed a
      // second time.
      if (!startsName) continue;
      text += "ObjPtr->";
      text += member;
      at += member.size();
      prefixed = true;
      break;
    }
    // Text that starts no member name is copied one character at a time.
    if (!prefixed) text += inlineText[at++];
  }
  return text;
}

std::string RegisterWriteCode(int index, bool onWorker) {
  return CodeText(
      "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) "
      "SystemAdminSetup.ControlData.Register[" +
          std::to_string(index) + "].Data, data, strlen((char *)data))",
      onWorker);
}

std::string MemAddrWriteCode(bool onWorker) {
  return CodeText(
      "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) mem_addr, data, "
      "strlen((char *)data))",
      onWorker);
}

bool WriteRegister(const DriveAccess& access, int index, std::string_view value, const char* file,
                   int line) {
  return WriteChecked(access, access.associations.RegisterText(static_cast<std::size_t>(index)),
                      value, RegisterWriteCode(index, access.onWorker), file, line);
}

LinkResult WriteRegisterAnswer(const DriveAccess& access, int index, std::string_view value,
                               const char* file, int line) {
  // The link and the log are not touched; the caller gets a fault with a reason it can show.
  if (Stopping(access)) return {DriveFault::PortNotOpen, "the window is closing"};
  const LinkResult answer = access.link.Write(
      SPINDLE_ADDRESS, access.associations.RegisterText(static_cast<std::size_t>(index)), value);
  // The whole answer is returned, not just success, so the caller can tell the operator what went
  // wrong.
  DebugCheck(answer.Ok() ? 1 : 0, RegisterWriteCode(index, access.onWorker), file, line);
  return answer;
}

bool WriteChecked(const DriveAccess& access, std::string_view parameter, std::string_view value,
                  const std::string& code, const char* file, int line) {
  if (Stopping(access)) return false;
  const bool ok = access.link.Write(SPINDLE_ADDRESS, parameter, value).Ok();
  DebugCheck(ok ? 1 : 0, code, file, line);
  return ok;
}

}  // namespace windrel

namespace windrel {

// Goes to the non-blocking sink when there is one, otherwise to the messages that hold the line.
void Notify(const DriveAccess& access, const std::string& text) {
  (access.notices != nullptr ? *access.notices : access.messages).ShowMessage(text);
}

bool MotionStands(const DriveAccess& access) {
  // With no callback set, the command always stands.
  return !access.motionStands || access.motionStands();
}

DriveAccess Direct(const DriveAccess& access) {
  if (access.direct == nullptr) return access;
  // This is the same access with the link swapped for the direct line. Because `direct` itself is
  // kept, calling Direct on the result gives the same line again.
  return DriveAccess{*access.direct,  access.associations, access.messages,
                     access.onWorker, access.stop,         access.rows,
                     access.notices,  access.motionStands, access.direct};
}

}  // namespace windrel
