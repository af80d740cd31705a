// The lines of `windrelctl param --trace`: one per attempt on the line, so that a commissioning
// engineer sees every frame the station sent and received, each retry, and how long the drive
// took to answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "LineObserver.h"

namespace windrel::tools {

class FrameTraceLines {
 public:
  // Times are shown from commandBegan on.
  explicit FrameTraceLines(std::chrono::steady_clock::time_point commandBegan)
      : commandBegan_(commandBegan) {}

  // One line without its newline, such as
  //   trace     0.412 ms sent     "<EOT>11110123<ENQ>"
  //   trace    23.870 ms received "<STX>0123+1<ETX>3" after 23.458 ms
  // The time at the start is when the attempt ended; "after" counts from the end of the
  // request that went out last. A retry names its number, an attempt that failed says why.
  std::string Line(const LineEvent& event);

 private:
  std::chrono::steady_clock::time_point commandBegan_;
  std::optional<std::chrono::steady_clock::time_point> lastSent_;
};

}  // namespace windrel::tools
