/*
 * Converts filters written as pipe-separated description and pattern pairs into Qt's form, where
 * entries are separated by ";;" and each reads "words (patterns)". A filter with no '|' is
 * returned unchanged. DefaultSuffix takes the extension of the first pattern of a Qt filter's
 * first entry.
 */
#include "FileFilter.h"

#include <vector>

namespace windrel {

namespace {

// Keeps empty pieces: "a||b" gives "a", "", "b", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Trims spaces only, not tabs or other whitespace.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Qt reads the patterns from the parentheses that end a description, so the description keeps
// its words and the parentheses are written from the real patterns.
std::string QtOne(const std::string& description, const std::string& patterns) {
  std::string words = Trimmed(description);
  // The description's own parentheses are dropped and rebuilt from the patterns: "Text (*.txt)"
  // with "*.txt;*.log" becomes "Text (*.txt *.log)".
  if (!words.empty() && words.back() == ')') {
    const size_t open = words.rfind('(');
    if (open != std::string::npos) words = Trimmed(words.substr(0, open));
  }
  std::string qtPatterns;
  for (const std::string& raw : Split(patterns, ';')) {
    std::string pattern = Trimmed(raw);
    if (pattern.empty()) continue;
    // "*.*" meant every file there.
    if (pattern == "*.*") pattern = "*";
    if (!qtPatterns.empty()) qtPatterns += ' ';
    qtPatterns += pattern;
  }
  // No usable pattern falls back to every file, "*".
  if (qtPatterns.empty()) qtPatterns = '*';
  return words.empty() ? "(" + qtPatterns + ")" : words + " (" + qtPatterns + ")";
}

}  // namespace

std::string QtFileFilter(const std::string& filter) {
  if (filter.find('|') == std::string::npos) return filter;
  const std::vector<std::string> parts = Split(filter, '|');
  std::string result;
  // Pieces are read in pairs, and a lone trailing piece is ignored. "CSV (*.csv)|*.csv|All|*.*||"
  // gives "CSV (*.csv);;All (*)".
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;  // the closing "||"
    if (!result.empty()) result += ";;";
    result += QtOne(parts[i], parts[i + 1]);
  }
  return result;
}

std::string DefaultSuffix(const std::string& qtFilter) {
  const std::string first = Split(qtFilter, ';').front();
  const size_t open = first.rfind('(');
  const size_t close = first.rfind(')');
  const std::string patterns =
      (open != std::string::npos && close != std::string::npos && close > open)
          ? first.substr(open + 1, close - open - 1)
          : first;
  // The first pattern of the first entry: "CSV (*.csv *.txt)" gives "*.csv", hence the suffix
  // "csv".
  const std::string pattern = Split(Trimmed(patterns), ' ').front();
  // "*", "*.*" and "*.c*" give no suffix, because the part after "*." is missing or holds
  // wildcards.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
  const std::string extension = pattern.substr(2);
  if (extension.find_first_of("*?[]") != std::string::npos) return {};
  return extension;
}

}  // namespace windrel
