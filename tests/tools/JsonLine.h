// A strict reader of one JSON line holding a flat object, written apart from the journal's
// writer so that the tests check its output against the JSON grammar rather than against
// itself: strings must be valid UTF-8 without raw control characters, numbers must follow the
// grammar, and nothing may follow the closing brace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace windrel::testing {

// Members keep the order they were read in, and a repeated name is kept twice.
struct JsonMember {
  enum class Type { String, Number, Null, Bool };
  std::string name;
  Type type = Type::Null;
  std::string value;  // the decoded string, the number's text, "true"/"false"; empty for null
};

// Reads by recursive descent over a view and a position, so the viewed text must outlive the
// reader. Nested objects and arrays are refused, because Value accepts only strings, null,
// booleans and numbers.
class JsonLineReader {
 public:
  explicit JsonLineReader(std::string_view line) : text_(line) {}

  // Whitespace is only spaces and tabs. "{}" gives an empty vector, and a trailing comma fails
  // because a name string must follow every comma.
  std::optional<std::vector<JsonMember>> Object() {
    std::vector<JsonMember> members;
    Space();
    if (!Take('{')) return std::nullopt;
    Space();
    if (!Take('}')) {
      do {
        JsonMember member;
        Space();
        if (!String(member.name)) return std::nullopt;
        Space();
        if (!Take(':')) return std::nullopt;
        Space();
        if (!Value(member)) return std::nullopt;
        Space();
        members.push_back(std::move(member));
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    }
    Space();
    // The whole line must be used up; a trailing newline also refuses it.
    if (pos_ != text_.size()) return std::nullopt;
    return members;
  }

 private:
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // substr clamps at the end of the text, so a tail shorter than the word compares unequal.
  bool TakeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  void Space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Fails unless at least one digit is taken.
  bool Digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // Tries strings, null and booleans first, so anything else is read as a number. A failure here
  // makes the whole Object call fail.
  bool Value(JsonMember& member) {
    if (pos_ < text_.size() && text_[pos_] == '"') {
      member.type = JsonMember::Type::String;
      return String(member.value);
    }
    if (TakeWord("null")) {
      member.type = JsonMember::Type::Null;
      return true;
    }
    for (const char* word : {"true", "false"}) {
      if (TakeWord(word)) {
        member.type = JsonMember::Type::Bool;
        member.value = word;
        return true;
      }
    }
    member.type = JsonMember::Type::Number;
    const std::size_t start = pos_;
    Take('-');
    // A leading zero may not be followed by another digit, so "012" is refused. "-1.25" passes: a
    // minus, the digit 1, a dot, then 25.
    if (Take('0')) {
      if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') return false;
    } else if (!Digits()) {
      return false;
    }
    // A dot must be followed by at least one digit.
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      // The exponent may have one sign, + or -, or none.
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    member.value = std::string(text_.substr(start, pos_ - start));
    return true;
  }

  // Encodes a code point in one to four bytes. Callers pass at most 0x10FFFF and no surrogates.
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Takes exactly four hex digits, in either case. pos_ may stop in the middle on failure, but
  // every caller then fails as well.
  bool Hex4(std::uint32_t& code) {
    if (pos_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  bool Escape(std::string& out) {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u': {
        std::uint32_t code = 0;
        if (!Hex4(code)) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          std::uint32_t low = 0;
          if (!TakeWord("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          return false;
        }
        AppendUtf8(out, code);
        return true;
      }
      default:
        return false;
    }
  }

  // One raw UTF-8 character, checked by decoding it and encoding it again: an overlong form,
  // a surrogate or a stray byte does not come back the same.
  bool RawCharacter(std::string& out) {
    // String calls this only while pos_ < size, so reading the lead byte stays in range.
    const auto lead = static_cast<unsigned char>(text_[pos_]);
    // The length comes from the lead byte. A continuation byte as the lead, or a byte of 0xF8 or
    // above, is refused.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead >= 0x80 && lead < 0xC0) return false;
    if (lead >= 0xF8 || pos_ + length > text_.size()) return false;
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 84 that gives
    // (0x03 << 6) | 0x04 = 0xC4.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[pos_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    std::string again;
    AppendUtf8(again, code);
    // C0 AF decodes to 0x2F, which encodes as a single byte, so the overlong form does not match
    // and is refused.
    if (again != text_.substr(pos_, length)) return false;
    out += again;
    pos_ += length;
    return true;
  }

  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Raw control characters are refused, so the writer has to escape them.
      if (c < 0x20) return false;
      if (c == '\\') {
        ++pos_;
        if (!Escape(out)) return false;
      } else if (!RawCharacter(out)) {
        return false;
      }
    }
    // Reaching the end of the text before the closing quote means the string was never closed.
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Returns nullopt on any departure from the grammar, and otherwise the members in the order they
// were read.
inline std::optional<std::vector<JsonMember>> ReadJsonLine(std::string_view line) {
  return JsonLineReader(line).Object();
}

}  // namespace windrel::testing
