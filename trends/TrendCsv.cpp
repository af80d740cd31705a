#include "TrendCsv.h"

#include <array>
#include <charconv>
#include <sstream>

#include "JournalFormat.h"

namespace windrel::trends {

namespace {

using journal::SAMPLE_SERIES_COUNT;

constexpr std::array<const char*, SAMPLE_SERIES_COUNT> SERIES_NAMES = {
    "spindle_speed",     "spindle_position", "layer",
    "traverse_position", "traverse_speed",   "current_row",
};

// The shortest text without an exponent that reads back as the same value (spreadsheets and
// people read "10000000" as they read "1e+07", but not everybody reads the latter). Samples are
// taken as floats, so a value that is one is written as one: 0.01f reads "0.01", not
// "0.009999999776482582".
std::string ValueText(double value) {
  // Room for the longest: a double near its least, 0.000...0 with 300-odd digits.
  char text[400];
  const auto narrow = static_cast<float>(value);
  const auto written =
      static_cast<double>(narrow) == value
          ? std::to_chars(text, text + sizeof text, narrow, std::chars_format::fixed)
          : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::to_string(value);
  return std::string(text, written.ptr);
}

}  // namespace

const std::vector<std::string>& TrendCsvColumns() {
  static const std::vector<std::string> COLUMNS = [] {
    std::vector<std::string> names{"time_first", "time_last", "samples"};
    for (const char* series : SERIES_NAMES) {
      names.push_back(std::string(series) + "_min");
      names.push_back(std::string(series) + "_max");
    }
    return names;
  }();
  return COLUMNS;
}

std::string TrendCsv(const journal::SampleTrace& trace) {
  std::ostringstream out;
  journal::RecordWriter writer(out, journal::TextForm::Csv, TrendCsvColumns());
  std::vector<std::string> values;
  for (const journal::SampleBucket& bucket : trace.filled) {
    values.clear();
    values.push_back(journal::IsoTime(bucket.first));
    values.push_back(journal::IsoTime(bucket.last));
    values.push_back(std::to_string(bucket.samples));
    for (const auto& range : bucket.values) {
      values.push_back(range ? ValueText(range->least) : "");
      values.push_back(range ? ValueText(range->greatest) : "");
    }
    writer.Write(values);
  }
  return out.str();
}

}  // namespace windrel::trends
