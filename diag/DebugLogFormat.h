// The bytes of the debug log: a head, one table per event and a tail. Viewers and the
// maintainers' own scripts read these files, so the texts stay exactly as they always were
// (including the space before each line feed and the spelling "Succeded").
#pragma once

#include <string>
#include <string_view>

namespace windrel {

std::string DebugLogFileName(std::string_view title);
std::string DebugLogHead(std::string_view title);
// The code text is the station's own source text and is written unescaped.
std::string DebugLogEventTable(int event, bool succeeded, std::string_view code, int result,
                               std::string_view file, int line);
std::string DebugLogTail();

}  // namespace windrel
