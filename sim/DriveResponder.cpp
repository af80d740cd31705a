/*
 * Builds the drive's answer to one parsed request. A read is answered straight from the table. A
 * write must pass the block check and then the table's own rules, and only a write the table
 * accepted reaches the drive program.
 */
#include "DriveResponder.h"

#include "DriveProtocol.h"

namespace windrel::sim {

std::string ReadReply(const ParameterId& parameter, const std::string& value) {
  std::string reply;
  reply += static_cast<char>(STX);
  // The parameter digits are echoed as they went out on the line, so the station can match the
  // reply to its request.
  for (char c : parameter.OnLine()) reply += c;
  reply += value;
  reply += static_cast<char>(ETX);
  reply += static_cast<char>(
      BlockCheck(parameter, reinterpret_cast<const unsigned char*>(value.data()), value.size()));
  return reply;
}

std::optional<std::string> Answer(const Request& request, DriveAddress self, ParameterTable& table,
                                  DriveProgram& program) {
  // A request for another address gets nothing back, not even a NAK.
  if (!(request.address == self)) return std::nullopt;
  const ParameterId id = request.Parameter();

  // A read is answered without looking at its block check; only writes are refused for a bad one.
  if (request.kind == Request::Kind::Read) {
    const std::optional<std::string> value = table.ReadText(id);
    if (!value) return std::string(1, static_cast<char>(EOT));
    return ReadReply(id, *value);
  }

  // A frame whose check fails may carry any parameter or value: refuse it before looking
  // at either.
  if (!request.CheckMatches()) return std::string(1, static_cast<char>(NAK));
  switch (table.WriteFromLine(id, request.data)) {
    case WriteResult::Accepted:
      // The program is told after the table already holds the new value, and before the ACK goes
      // back.
      program.OnWrite(table, id);
      return std::string(1, static_cast<char>(ACK));
    case WriteResult::NoSuchParameter:
      return std::string(1, static_cast<char>(EOT));
    case WriteResult::ReadOnly:
    case WriteResult::NotANumber:
    case WriteResult::OutOfRange:
      break;
  }
  return std::string(1, static_cast<char>(NAK));
}

}  // namespace windrel::sim
