// Whether bytes are well-formed UTF-8, as every MQTT string (a topic, a user name) must be.
#pragma once

#include <string_view>

namespace windrel::plant {

// True when `text` is well-formed UTF-8: no stray continuation byte, no sequence cut short, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

}  // namespace windrel::plant
