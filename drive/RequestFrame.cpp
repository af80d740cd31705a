/*
 * Lays out request frames byte by byte in a caller's buffer. PutHeader and PutParameter fill the
 * common start, and each builder appends its own tail and returns the length.
 */
#include "RequestFrame.h"

#include <algorithm>
#include <cstring>

#include "DriveProtocol.h"

namespace windrel {
namespace {

unsigned PutHeader(unsigned char* frame, const AddressSlot& address) {
  frame[0] = EOT;
  // Characters 0 and 2 of the slot are the group and unit of "g.u", each sent twice; the separator
  // is never sent.
  frame[1] = frame[2] = static_cast<unsigned char>(address[0]);
  frame[3] = frame[4] = static_cast<unsigned char>(address[2]);
  return 5;
}

unsigned PutParameter(unsigned char* frame, unsigned at, const ParameterAddress& parameter) {
  for (char c : parameter.OnLine()) frame[at++] = static_cast<unsigned char>(c);
  return at;
}

}  // namespace

AddressSlot MakeAddressSlot(std::string_view address) {
  AddressSlot slot{};
  // Copies at most three characters; the zeroed slot keeps NULs where the text ran out, so "7"
  // gives 7, NUL, NUL.
  std::copy_n(address.begin(), std::min(address.size(), slot.size()), slot.begin());
  return slot;
}

unsigned BuildReadRequest(unsigned char* frame, const AddressSlot& address,
                          const ParameterAddress& parameter) {
  unsigned at = PutHeader(frame, address);
  at = PutParameter(frame, at, parameter);
  frame[at++] = ENQ;
  return at;
}

unsigned BuildWriteRequest(unsigned char* frame, const AddressSlot& address,
                           const ParameterAddress& parameter, const unsigned char* data,
                           unsigned length, unsigned char check) {
  unsigned at = PutHeader(frame, address);
  frame[at++] = STX;
  at = PutParameter(frame, at, parameter);
  // Skipped for zero length, so data may then be null.
  if (length > 0) std::memcpy(frame + at, data, length);
  at += length;
  frame[at++] = ETX;
  frame[at++] = check;
  return at;
}

}  // namespace windrel
