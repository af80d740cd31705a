// A drive parameter "mm.pp": menu in two digits, a point, parameter in two digits. The station,
// its register associations and the simulator share this one form of an address.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace windrel {

constexpr bool IsDecimalDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// Two digits, a point, two digits.
constexpr bool IsParameterText(std::string_view text) {
  return text.size() == 5 && text[2] == '.' && IsDecimalDigit(text[0]) && IsDecimalDigit(text[1]) &&
         IsDecimalDigit(text[3]) && IsDecimalDigit(text[4]);
}

// Holds the five characters of the address. An association may hold any five characters and the
// drive link sends them as they are, so an address need not be made of digits; only the numeric
// view (Menu, Parameter, Number, Next) needs them.
class ParameterAddress {
 public:
  static constexpr int LAST = 99;  // the highest menu, and the highest parameter of a menu

  // "00.00"
  constexpr ParameterAddress() : ParameterAddress(0, 0) {}
  // menu and parameter each 0..LAST.
  constexpr ParameterAddress(int menu, int parameter)
      : characters_{Digit(menu / 10), Digit(menu), '.', Digit(parameter / 10), Digit(parameter)} {}

  // The first five characters of any text; a shorter text leaves NULs in the rest.
  static ParameterAddress FromText(std::string_view text) {
    ParameterAddress address;
    address.characters_ = {};
    std::copy_n(text.begin(), std::min(text.size(), address.characters_.size()),
                address.characters_.begin());
    return address;
  }
  // Only an exact "mm.pp" of digits.
  static std::optional<ParameterAddress> Parse(std::string_view text) {
    if (!IsParameterText(text)) return std::nullopt;
    return FromText(text);
  }
  // From the four characters the line carries ("0123" for "01.23").
  static ParameterAddress FromLine(std::string_view sent) {
    const char text[] = {At(sent, 0), At(sent, 1), '.', At(sent, 2), At(sent, 3)};
    return FromText(std::string_view(text, sizeof text));
  }

  // True when the address is "mm.pp" made of digits.
  bool IsNumeric() const { return IsParameterText(Text()); }
  // Numeric addresses only.
  int Menu() const { return Value(0); }
  int Parameter() const { return Value(3); }
  // menu * 100 + parameter: consecutive parameters have consecutive numbers.
  int Number() const { return Menu() * 100 + Parameter(); }
  // The address after this one, carrying into the next menu; none after 99.99.
  std::optional<ParameterAddress> Next() const {
    if (!IsNumeric()) return std::nullopt;
    if (Parameter() < LAST) return ParameterAddress(Menu(), Parameter() + 1);
    if (Menu() < LAST) return ParameterAddress(Menu() + 1, 0);
    return std::nullopt;
  }

  // The characters up to the first NUL.
  std::string Text() const {
    return std::string(characters_.begin(),
                       std::find(characters_.begin(), characters_.end(), '\0'));
  }
  // Characters 0, 1, 3 and 4: what the line carries; the point never goes out.
  std::array<char, 4> OnLine() const {
    return {characters_[0], characters_[1], characters_[3], characters_[4]};
  }

  friend bool operator==(const ParameterAddress&, const ParameterAddress&) = default;

 private:
  static constexpr char At(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
  }
  static constexpr char Digit(int value) { return static_cast<char>('0' + value % 10); }
  int Value(std::size_t at) const {
    return (characters_[at] - '0') * 10 + (characters_[at + 1] - '0');
  }

  std::array<char, 5> characters_{};
};

}  // namespace windrel
