#include "DriveResponder.h"

#include "DriveProtocol.h"

namespace windrel::sim {

std::string ReadReply(const char digits[4], const std::string& value) {
  const std::string parameter{digits[0], digits[1], '.', digits[2], digits[3]};
  std::string reply;
  reply += static_cast<char>(STX);
  reply.append(digits, 4);
  reply += value;
  reply += static_cast<char>(ETX);
  reply += static_cast<char>(BlockCheck(
      parameter.c_str(), reinterpret_cast<const unsigned char*>(value.data()), value.size()));
  return reply;
}

std::optional<std::string> Answer(const Request& request, DriveAddress self, ParameterTable& table,
                                  DriveProgram& program) {
  if (!(request.address == self)) return std::nullopt;
  const ParameterId id = request.Parameter();

  if (request.kind == Request::Kind::Read) {
    const std::optional<std::string> value = table.ReadText(id);
    if (!value) return std::string(1, static_cast<char>(EOT));
    return ReadReply(request.digits, *value);
  }

  // A frame whose check fails may carry any parameter or value: refuse it before looking
  // at either.
  if (!request.CheckMatches()) return std::string(1, static_cast<char>(NAK));
  switch (table.WriteFromLine(id, request.data)) {
    case WriteResult::Accepted:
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
