// File dialog filters. Callers may write them as "Binary Data File (*.dat)|*.dat|" (pairs of a
// description and its patterns, each ended by "|") or in Qt's own form; the dialogs want Qt's.
#pragma once

#include <string>

namespace windrel {

// Qt's form of `filter`: "Binary Data File (*.dat)" for the example above, several filters
// joined by ";;". A filter without "|" is taken to be in Qt's form already.
std::string QtFileFilter(const std::string& filter);

// The extension that a save dialog adds to a typed name: that of the first filter's first
// pattern ("dat" for "*.dat"), or empty when that pattern names no single extension.
std::string DefaultSuffix(const std::string& qtFilter);

}  // namespace windrel
