// Where plain C++ code hands a text for the operator; the window shows it in its message
// dialog and returns when the operator has dismissed it.
#pragma once

#include <string>

namespace windrel {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace windrel
