#include "n_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// What one number of a format shows.
enum class Part : uint8_t {
  Seconds,       // whole seconds within the minute
  TotalMinutes,  // whole minutes, not wrapped
  Minutes,       // whole minutes within the hour
  Hours,         // whole hours, not wrapped
  Tenths,
  Hundredths,
  Thousandths,
};

struct Field {
  Part part;
  int digits;              // shown with at least this many digits
  const char* after = "";  // the separator that follows it
};

struct Format {
  std::string_view name;
  Field fields[3];
  int count;
};

constexpr Format kFormats[] = {
    {"00.0", {{Part::Seconds, 2, ":"}, {Part::Tenths, 1}}, 2},
    {"#0.0", {{Part::Seconds, 1, ":"}, {Part::Tenths, 1}}, 2},
    {"00.00", {{Part::Seconds, 2, ":"}, {Part::Hundredths, 2}}, 2},
    {"00.000", {{Part::Seconds, 2, ":"}, {Part::Thousandths, 3}}, 2},
    {"#00.000", {{Part::Seconds, 2, ":"}, {Part::Thousandths, 3}}, 2},
    {"#0:00", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2}}, 2},
    {"#00:00", {{Part::TotalMinutes, 2, ":"}, {Part::Seconds, 2}}, 2},
    {"0:00.0", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2, "."}, {Part::Tenths, 1}}, 3},
    {"#0:00.0", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2, "."}, {Part::Tenths, 1}}, 3},
    {"0:00.00", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2, "."}, {Part::Hundredths, 2}}, 3},
    {"#0:00.00", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2, "."}, {Part::Hundredths, 2}}, 3},
    {"0:00.000", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2, "."}, {Part::Thousandths, 3}}, 3},
    {"#0:00.000", {{Part::TotalMinutes, 1, ":"}, {Part::Seconds, 2, "."}, {Part::Thousandths, 3}}, 3},
    {"#00:00:00", {{Part::Hours, 2, ":"}, {Part::Minutes, 2, ":"}, {Part::Seconds, 2}}, 3},
};

int64_t valueOf(Part p, int64_t ms) {
  const int64_t s = ms / 1000;
  switch (p) {
    case Part::Seconds:
      return s % 60;
    case Part::TotalMinutes:
      return s / 60;
    case Part::Minutes:
      return s / 60 % 60;
    case Part::Hours:
      return s / 3600;
    case Part::Tenths:
      return ms / 100 % 10;
    case Part::Hundredths:
      return ms / 10 % 100;
    case Part::Thousandths:
      return ms % 1000;
  }
  return 0;
}

}  // namespace

std::string NTime::FloatToTime(double t, const std::string& format) {
  const Format* f = nullptr;
  for (const Format& candidate : kFormats)
    if (candidate.name == format) f = &candidate;
  if (!f) return "error";
  // A countdown may overshoot zero by part of a frame; it shows zero, never "-1".
  if (!(t > 0)) t = 0;
  // Whole milliseconds, with a hair of slack so 2.3 s reads 2.3 and not 2.2999.
  const auto ms = static_cast<int64_t>(std::floor(t * 1000 + 1e-6));
  std::string out;
  for (int k = 0; k < f->count; ++k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", f->fields[k].digits,
                  static_cast<long long>(valueOf(f->fields[k].part, ms)));
    out += buf;
    out += f->fields[k].after;
  }
  return out;
}
