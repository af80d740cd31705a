/*
 * Runs the byte-by-byte state machine that turns the station's bytes into Request values, and
 * implements Request's helpers. After EOT, Push reads the address (group, group, unit, unit). It
 * then reads the kind: STX marks a write and a digit a read. Four parameter digits follow. ENQ
 * ends a read; a write collects data up to ETX and then takes one block-check byte. An unexpected
 * byte drops the request, counts its bytes as discarded and returns to Idle, where bytes are
 * counted and ignored until the next EOT.
 */
#include "RequestParser.h"

#include "DriveProtocol.h"

namespace windrel::sim {

ParameterId Request::Parameter() const {
  // digits is not null-terminated, so its length is passed explicitly.
  return ParameterAddress::FromLine(std::string_view(digits, sizeof digits));
}

std::string Request::ParameterText() const {
  return Parameter().Text();
}

bool Request::CheckMatches() const {
  // Recomputed from the parameter and the received data, then compared with the check byte as
  // received.
  return BlockCheck(Parameter(), reinterpret_cast<const unsigned char*>(data.data()),
                    data.size()) == check;
}

void RequestParser::Drop() {
  discarded_ += current_.bytes.size();
  current_ = Request{};
  state_ = State::Idle;
}

void RequestParser::Start() {
  current_ = Request{};
  current_.bytes.push_back(static_cast<char>(EOT));
  count_ = 0;
  state_ = State::Address;
}

std::optional<Request> RequestParser::Push(unsigned char byte) {
  if (byte == EOT) {
    // An EOT in mid-request abandons it, and its bytes count as discarded.
    if (state_ != State::Idle) Drop();
    Start();
    return std::nullopt;
  }
  if (state_ == State::Idle) {
    ++discarded_;
    return std::nullopt;
  }
  current_.bytes.push_back(static_cast<char>(byte));

  switch (state_) {
    case State::Idle:
      break;
    case State::Address:
      // Group twice, then unit twice; a pair that differs is no drive address.
      if (!IsDecimalDigit(byte)) break;
      if (count_ == 0) current_.address.group = static_cast<char>(byte);
      if (count_ == 2) current_.address.unit = static_cast<char>(byte);
      // Only the first copy of each pair is stored; "1211" stores group '1', then the '2' at count
      // 1 drops the request.
      if (count_ == 1 && byte != static_cast<unsigned char>(current_.address.group)) break;
      if (count_ == 3 && byte != static_cast<unsigned char>(current_.address.unit)) break;
      if (++count_ == 4) {
        count_ = 0;
        state_ = State::Kind;
      }
      return std::nullopt;
    case State::Kind:
      if (byte == STX) {
        current_.kind = Request::Kind::Write;
        state_ = State::WriteDigits;
        return std::nullopt;
      }
      if (!IsDecimalDigit(byte)) break;
      current_.kind = Request::Kind::Read;
      // This is the first digit of a read, so count_ goes from 0 to 1 and three more digits are
      // expected.
      current_.digits[count_++] = static_cast<char>(byte);
      state_ = State::ReadDigits;
      return std::nullopt;
    case State::ReadDigits:
    case State::WriteDigits:
      if (!IsDecimalDigit(byte)) break;
      current_.digits[count_++] = static_cast<char>(byte);
      if (count_ == 4) state_ = state_ == State::ReadDigits ? State::Enquiry : State::WriteData;
      return std::nullopt;
    case State::Enquiry:
      if (byte != ENQ) break;
      state_ = State::Idle;
      // current_ is moved out and left unspecified until the next EOT's Start resets it.
      return std::move(current_);
    case State::WriteData:
      if (byte == ETX) {
        state_ = State::Check;
        return std::nullopt;
      }
      // Data beyond MAX_WRITE_DATA bytes drops the whole request rather than truncating it.
      if (current_.data.size() == MAX_WRITE_DATA) break;
      current_.data.push_back(static_cast<char>(byte));
      return std::nullopt;
    case State::Check:
      current_.check = byte;
      state_ = State::Idle;
      return std::move(current_);
  }
  Drop();
  return std::nullopt;
}

}  // namespace windrel::sim
