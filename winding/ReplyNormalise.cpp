/*
 * Turns a drive's reply bytes into text and reads that text as a number.
 */
#include "ReplyNormalise.h"

#include <cstring>

#include "CNumber.h"

namespace windrel {

std::string NormaliseReply(std::string_view reply) {
  if (reply.find('.') != std::string_view::npos) return FixedText(LeadingNumber(reply), 4);
  return std::to_string(LeadingInteger(reply));
}

double ReplyValue(std::string_view reply) {
  // The value comes from the normalised text, so "1.23456" reads as 1.2346.
  return LeadingNumber(NormaliseReply(reply));
}

std::int32_t ReplyInteger(std::string_view reply) {
  return LeadingInteger(NormaliseReply(reply));
}

std::string ReplyText(const unsigned char* data, unsigned size) {
  const char* text = reinterpret_cast<const char*>(data);
  // strnlen stops at `size` when the buffer holds no NUL.
  return std::string(text, strnlen(text, size));
}

}  // namespace windrel
