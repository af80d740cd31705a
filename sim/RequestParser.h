// Cuts the byte stream from the station into requests. A request starts with EOT; any
// EOT starts a new one, so the parser finds the next request after line noise, a request
// cut short or bytes it does not understand. It never waits for anything: it only looks at
// the bytes it is given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "DriveProtocol.h"
#include "ParameterId.h"

namespace windrel::sim {

struct Request {
  enum class Kind { Read, Write };

  Kind kind = Kind::Read;
  DriveAddress address;
  char digits[4] = {'0', '0', '0', '0'};  // the parameter as sent: "0123" for "01.23"
  std::string data;                       // data of a write
  unsigned char check = 0;                // block check of a write as received
  std::string bytes;                      // the whole request as received

  ParameterId Parameter() const;
  // "mm.pp"
  std::string ParameterText() const;
  bool CheckMatches() const;
};

class RequestParser {
 public:
  // Takes one byte; returns the request it completes, if any.
  std::optional<Request> Push(unsigned char byte);
  // True between requests: the next byte can only start a new one.
  bool Idle() const { return state_ == State::Idle; }
  // Bytes thrown away so far because they belonged to no complete request.
  std::size_t Discarded() const { return discarded_; }

 private:
  enum class State { Idle, Address, Kind, ReadDigits, Enquiry, WriteDigits, WriteData, Check };

  void Drop();
  void Start();

  State state_ = State::Idle;
  std::size_t count_ = 0;
  Request current_;
  std::size_t discarded_ = 0;
};

}  // namespace windrel::sim
