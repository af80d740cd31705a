#include "RequestFrame.h"

#include <cstring>

#include "DriveProtocol.h"

namespace windrel {
namespace {

template <std::size_t N>
std::array<char, N> MakeSlot(const char* text) {
  std::array<char, N> slot{};
  if (text != nullptr) std::memcpy(slot.data(), text, strnlen(text, N));
  return slot;
}

unsigned PutHeader(unsigned char* frame, const AddressSlot& address) {
  frame[0] = EOT;
  frame[1] = frame[2] = static_cast<unsigned char>(address[0]);
  frame[3] = frame[4] = static_cast<unsigned char>(address[2]);
  return 5;
}

unsigned PutParameter(unsigned char* frame, unsigned at, const ParameterSlot& parameter) {
  frame[at++] = static_cast<unsigned char>(parameter[0]);
  frame[at++] = static_cast<unsigned char>(parameter[1]);
  frame[at++] = static_cast<unsigned char>(parameter[3]);
  frame[at++] = static_cast<unsigned char>(parameter[4]);
  return at;
}

}  // namespace

AddressSlot MakeAddressSlot(const char* address) {
  return MakeSlot<3>(address);
}

ParameterSlot MakeParameterSlot(const char* parameter) {
  return MakeSlot<5>(parameter);
}

unsigned BuildReadRequest(unsigned char* frame, const AddressSlot& address,
                          const ParameterSlot& parameter) {
  unsigned at = PutHeader(frame, address);
  at = PutParameter(frame, at, parameter);
  frame[at++] = ENQ;
  return at;
}

unsigned BuildWriteRequest(unsigned char* frame, const AddressSlot& address,
                           const ParameterSlot& parameter, const unsigned char* data,
                           unsigned length, unsigned char check) {
  unsigned at = PutHeader(frame, address);
  frame[at++] = STX;
  at = PutParameter(frame, at, parameter);
  if (length > 0) std::memcpy(frame + at, data, length);
  at += length;
  frame[at++] = ETX;
  frame[at++] = check;
  return at;
}

}  // namespace windrel
