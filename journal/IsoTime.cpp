// ISO 8601 times as the journal's text forms write them and its filters read them.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "JournalFormat.h"

namespace windrel::journal {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Fields default to zero, so an hour and minute alone, or a date alone, read with zero seconds and
// no fraction.
struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  nanoseconds fraction{0};
};

// Reads the fixed-width fields of an ISO text from the front; every read fails once one has.
class IsoScanner {
 public:
  explicit IsoScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool TakeAny(std::string_view choices) {
    if (AtEnd() || choices.find(text_[pos_]) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  // Gives NUL at the end, which no digit matches, so a read past the text fails.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  // Exactly `count` digits.
  std::optional<int> Number(int count) {
    // Digits read before a failure stay consumed; the caller then gives up on the whole text.
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!IsDigit(Peek())) return std::nullopt;
      value = value * 10 + (text_[pos_++] - '0');
    }
    return value;
  }
  // One or more digits after a decimal sign; those beyond nanoseconds are dropped.
  std::optional<nanoseconds> Fraction() {
    if (!IsDigit(Peek())) return std::nullopt;
    std::int64_t value = 0;
    int digits = 0;
    for (; IsDigit(Peek()); ++pos_) {
      if (digits < 9) {
        value = value * 10 + (text_[pos_] - '0');
        ++digits;
      }
    }
    // Scales to nine places: ".25" reads 25 over two digits and becomes 250000000 ns.
    for (; digits < 9; ++digits) value *= 10;
    return nanoseconds(value);
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<std::chrono::year_month_day> ScanDay(IsoScanner& scan) {
  // Four-digit year, then two-digit month and day, each after a hyphen; a single-digit month
  // fails.
  const auto year = scan.Number(4);
  if (!year || !scan.Take('-')) return std::nullopt;
  const auto month = scan.Number(2);
  if (!month || !scan.Take('-')) return std::nullopt;
  const auto day = scan.Number(2);
  if (!day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;  // 2026-02-30, month 13, day 00
  return date;
}

// "14:03", "14:03:07", "14:03:07.250" (or with a comma).
std::optional<ClockTime> ScanClock(IsoScanner& scan) {
  ClockTime clock;
  const auto hour = scan.Number(2);
  // Hours above 23 are refused, so 24:00 does not read as midnight.
  if (!hour || *hour > 23 || !scan.Take(':')) return std::nullopt;
  const auto minute = scan.Number(2);
  if (!minute || *minute > 59) return std::nullopt;
  clock.hour = *hour;
  clock.minute = *minute;
  // Seconds are optional, and a fraction only follows seconds, so "14:03.5" leaves ".5" for
  // ScanZone, which refuses it.
  if (!scan.Take(':')) return clock;
  const auto second = scan.Number(2);
  if (!second || *second > 59) return std::nullopt;
  clock.second = *second;
  if (scan.TakeAny(".,")) {
    const auto fraction = scan.Fraction();
    if (!fraction) return std::nullopt;
    clock.fraction = *fraction;
  }
  return clock;
}

// "Z", "+01:00", "-0530" or "+01": the offset from UTC. Nothing at all is local time; anything
// else is refused.
enum class ZoneRead { Local, Offset, Bad };
ZoneRead ScanZone(IsoScanner& scan, seconds& offset) {
  // Only an empty remainder is local time; the scanner stands just after the clock.
  if (scan.AtEnd()) return ZoneRead::Local;
  if (scan.TakeAny("Zz")) {
    offset = seconds(0);
    return ZoneRead::Offset;
  }
  // The sign is peeked before TakeAny consumes it.
  const char sign = scan.Peek();
  if (!scan.TakeAny("+-")) return ZoneRead::Bad;
  const auto hour = scan.Number(2);
  if (!hour || *hour > 23) return ZoneRead::Bad;
  int minute = 0;
  // Minutes are required once anything follows the hours; the colon before them is optional, so
  // "+0530" and "+05:30" read alike.
  if (!scan.AtEnd()) {
    scan.Take(':');
    const auto read = scan.Number(2);
    if (!read || *read > 59) return ZoneRead::Bad;
    minute = *read;
  }
  // Both parts take the sign: "-05:30" gives minus 19800 seconds.
  offset = hours(*hour) + minutes(minute);
  if (sign == '-') offset = -offset;
  return ZoneRead::Offset;
}

// The local time zone's reading of a wall-clock time, as mktime resolves it (a time skipped by
// a change to summer time counts as the hour after).
std::optional<Time> LocalTime(const std::chrono::year_month_day& date, const ClockTime& clock) {
  std::tm fields{};
  // struct tm counts years from 1900 and months from 0.
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = clock.hour;
  fields.tm_min = clock.minute;
  fields.tm_sec = clock.second;
  // -1 lets mktime decide whether summer time applies on that date.
  fields.tm_isdst = -1;
  const std::time_t since_epoch = std::mktime(&fields);
  // -1 is also a real time, one second before 1970 in UTC. A failure leaves the day of the
  // week and of the year as they were (0, 0), which no zone's reading of that second has.
  if (since_epoch == static_cast<std::time_t>(-1) && fields.tm_yday == 0 && fields.tm_wday == 0) {
    return std::nullopt;
  }
  // mktime yields whole seconds, so the fraction is added back afterwards.
  return Time(std::chrono::duration_cast<Clock::duration>(seconds(since_epoch) + clock.fraction));
}

}  // namespace

std::string IsoTime(Time time) {
  // floor, not a cast, so a time before 1970 rounds down to its own second.
  const auto whole = std::chrono::floor<seconds>(time.time_since_epoch());
  const std::time_t since_epoch = static_cast<std::time_t>(whole.count());
  std::tm local{};
  // An empty string stands for a time the C library cannot convert.
  if (localtime_r(&since_epoch, &local) == nullptr) return "";
  // The offset is printed as sign and magnitude: a tm_gmtoff of -19800 gives 330 minutes, written
  // -05:30.
  const long offset_minutes = std::labs(local.tm_gmtoff) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, local.tm_gmtoff < 0 ? '-' : '+', offset_minutes / 60,
                offset_minutes % 60);
  return text;
}

std::string IsoTimeUtc(Time time) {
  // Flooring to milliseconds first keeps the printed fraction between 0 and 999, even before 1970.
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch());
  const auto whole = std::chrono::floor<seconds>(millis);
  const std::time_t since_epoch = static_cast<std::time_t>(whole.count());
  std::tm utc{};
  if (gmtime_r(&since_epoch, &utc) == nullptr) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>((millis - whole).count()));
  return text;
}

// No time gives an empty string.
std::string IsoTime(const std::optional<Time>& time) {
  return time ? IsoTime(*time) : std::string();
}

std::optional<Time> ParseIsoTime(std::string_view text) {
  IsoScanner scan(text);
  const auto date = ScanDay(scan);
  if (!date) return std::nullopt;
  // A date alone means local midnight of that day.
  if (scan.AtEnd()) return LocalTime(*date, ClockTime{});
  // T, t or a space separates the date from the time.
  if (!scan.TakeAny("Tt ")) return std::nullopt;
  const auto clock = ScanClock(scan);
  if (!clock) return std::nullopt;
  seconds offset{0};
  switch (ScanZone(scan, offset)) {
    case ZoneRead::Bad:
      return std::nullopt;
    case ZoneRead::Local:
      return LocalTime(*date, *clock);
    case ZoneRead::Offset:
      break;
  }
  // Nothing may follow an offset; the local case only arises at the end already.
  if (!scan.AtEnd()) return std::nullopt;
  // Reckoned from the calendar day without the local zone, then the offset is subtracted, so
  // 10:00+01:00 gives 09:00 UTC.
  const auto utc = std::chrono::sys_days(*date).time_since_epoch() + hours(clock->hour) +
                   minutes(clock->minute) + seconds(clock->second) + clock->fraction - offset;
  return Time(std::chrono::duration_cast<Clock::duration>(utc));
}

std::optional<Time> ParseIsoUntil(std::string_view text) {
  IsoScanner scan(text);
  const auto date = ScanDay(scan);
  // A bare date as an upper bound means the start of the next local day, so the whole named day is
  // included.
  if (date && scan.AtEnd()) {
    return LocalTime(std::chrono::year_month_day(std::chrono::sys_days(*date) + days(1)),
                     ClockTime{});
  }
  // Anything else reads as an ordinary time, scanned again from the start.
  return ParseIsoTime(text);
}

}  // namespace windrel::journal
