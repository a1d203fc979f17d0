/*
 * Converts between tick counts from 0001-01-01, calendar fields, local time and a fixed
 * 19-character text. Ticks split into days and seconds, and the days pass through a count based on
 * 1970 to become a date; the way back checks the fields first. Local time is UTC plus the system's
 * offset at that very moment, so daylight saving is followed.
 */
#include "date_time.h"

#include <ctime>

namespace progression {
namespace {

constexpr int64_t kDaysToUnixEpoch = 719'162;  // 0001-01-01 .. 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. 1970-01-01 becomes year 1969, day 306: era 4 gives 584388 days, the day within
  // the era is 135080, and their sum less 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. The last term serves the final day of the 400
  // years: 146096 gives 145999 / 365 = 399, where without it the result would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month 0 is March here, so 10 and 11 are January and February, which fall in the next calendar
  // year; hence the extra one in y.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Rounds down where plain division rounds toward zero, so a moment half a second before 1970 falls
// in second -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Offset of local time from UTC, in ticks, at a UTC moment.
int64_t offsetAt(int64_t utcTicks) {
  std::time_t t = static_cast<std::time_t>(floorDiv(utcTicks - tc::WallClock::kTicksAtUnixEpoch, kTicksPerSecond));
  std::tm tm{};
  // If the system can't convert the moment, local time is taken to be UTC.
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int64_t>(tm.tm_gmtoff) * kTicksPerSecond;
}

int64_t clampTicks(int64_t t) { return t < 0 ? 0 : (t > kMaxTicks ? kMaxTicks : t); }

void put2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

std::optional<int> digits(std::string_view s, size_t at, size_t n) {
  if (at + n > s.size()) return std::nullopt;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

CivilTime civilFromTicks(int64_t ticks) {
  ticks = clampTicks(ticks);
  CivilTime c;
  int64_t days = ticks / kTicksPerDay;
  // The part below a second is dropped, so a trip through the calendar fields or the text loses
  // it.
  int64_t secs = (ticks % kTicksPerDay) / kTicksPerSecond;
  civilFromDays(days - kDaysToUnixEpoch, c.year, c.month, c.day);
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  return c;
}

std::optional<int64_t> ticksFromCivil(const CivilTime& c) {
  // The month is checked before daysInMonth uses it as a table index. 29 February passes for 2000
  // but not for 1900, and second 60 is refused.
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) ||
      c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
    return std::nullopt;
  int64_t days = daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) + kDaysToUnixEpoch;
  return days * kTicksPerDay + (c.hour * 3600LL + c.minute * 60LL + c.second) * kTicksPerSecond;
}

// Whatever comes in (a stored number, a moved clock) is held to years 1 to 9999 first, so the
// sums below stay far inside int64_t.
int64_t utcToLocalTicks(int64_t utcTicks) {
  utcTicks = clampTicks(utcTicks);
  return clampTicks(utcTicks + offsetAt(utcTicks));
}

int64_t localToUtcTicks(int64_t localTicks) {
  localTicks = clampTicks(localTicks);
  // The offset depends on the moment itself; a second look settles it outside the hour a
  // clock change skips or repeats.
  int64_t guess = localTicks - offsetAt(localTicks);
  // Suppose the offset goes from +1 to +2 hours at 01:00 UTC. Local 01:30, first looked up as if
  // it were UTC, gets +2 and a guess of 23:30 the day before; the offset there is +1, which gives
  // the right 00:30.
  return clampTicks(localTicks - offsetAt(guess));
}

int64_t nowLocalTicks(const tc::WallClock& clock) { return utcToLocalTicks(clock.nowTicks()); }

std::string formatGeneralDateTime(int64_t localTicks) {
  CivilTime c = civilFromTicks(localTicks);
  std::string out;
  out.reserve(19);
  put2(out, c.month);
  out += '/';
  put2(out, c.day);
  out += '/';
  // put2 writes just the last two digits of its number, so the year goes out in halves: 2024 as 20
  // and 24.
  put2(out, c.year / 100);
  put2(out, c.year % 100);
  out += ' ';
  put2(out, c.hour);
  out += ':';
  put2(out, c.minute);
  out += ':';
  put2(out, c.second);
  return out;
}

std::optional<int64_t> parseGeneralDateTime(std::string_view s) {
  if (s.size() != 19 || s[2] != '/' || s[5] != '/' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
  auto mo = digits(s, 0, 2), d = digits(s, 3, 2), y = digits(s, 6, 4), h = digits(s, 11, 2), mi = digits(s, 14, 2),
       se = digits(s, 17, 2);
  if (!mo || !d || !y || !h || !mi || !se) return std::nullopt;
  // The text has the month first, while CivilTime starts with the year. A well-formed but
  // impossible date such as 02/30/2024 is turned down here.
  return ticksFromCivil({*y, *mo, *d, *h, *mi, *se});
}

std::string minDateTimeText() { return formatGeneralDateTime(0); }

}  // namespace progression
