/*
 * Checks how values that the settings store has no type for are packed into its integers and
 * strings, and how dates turn into text and back. Each case compares the stored form as well as
 * the value read back, because a matching error in writing and reading would cancel out. Times are
 * counts of ticks, built from calendar dates by at().
 */
#include <gtest/gtest.h>

#include <string>

#include "date_time.h"
#include "settings_codec.h"
#include "tc/log.h"
#include "tc/settings.h"
#include "zone_guard.h"

using namespace progression;

namespace {
// For dates that exist only: the result is dereferenced without a check.
int64_t at(int y, int mo, int d, int h, int mi, int s) { return *ticksFromCivil({y, mo, d, h, mi, s}); }
}  // namespace

TEST(SettingsCodec, BooleansAndSixtyFourBitIntegersUseTheirIntegerKeys) {
  tc::Settings s;
  setBool(s, "isReview", true);
  setBool(s, "isFristLogin", false);
  EXPECT_EQ(s.getInt("isReview", -1), 1);
  EXPECT_EQ(s.getInt("isFristLogin", -1), 0);
  EXPECT_TRUE(getBool(s, "isReview"));
  // The stored 0 must win over the fallback of true, which is only for an absent key.
  EXPECT_FALSE(getBool(s, "isFristLogin", true));
  EXPECT_TRUE(getBool(s, "absent", true));
  EXPECT_FALSE(getBool(s, "absent"));

  struct Case {
    int64_t value;
    int low, high;
  };
  // The value is split into two 32-bit halves: 0x1'0000'0002 gives low 2 and high 1.
  const Case cases[] = {
      {0, 0, 0},
      {1, 1, 0},
      {0x1'0000'0002LL, 2, 1},
      {0x7FFF'FFFFLL, 0x7FFF'FFFF, 0},
      {0x8000'0000LL, INT32_MIN, 0},  // the low half is stored as the signed integer of its bits
      {-1, -1, -1},
      {INT64_MIN, 0, INT32_MIN},
      {INT64_MAX, -1, 0x7FFF'FFFF},
      {0x08DD'297E'8DD8'EFF2LL, -1915162638, 0x08DD297E},  // a tick count of our time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setInt64(s, "timerShow", c.value);
    // The fallback 7 is none of the expected halves, so a key that was not written can't pass.
    EXPECT_EQ(s.getInt("timerShow_lowBits", 7), c.low);
    EXPECT_EQ(s.getInt("timerShow_highBits", 7), c.high);
    EXPECT_EQ(getInt64(s, "timerShow", 99), c.value);
  }
  EXPECT_EQ(getInt64(s, "counterShow", 99), 99);
  EXPECT_FALSE(hasInt64(s, "counterShow"));
}

TEST(SettingsCodec, PackedTimeKeepsItsKindInTheTopBits) {
  ZoneGuard zone("UTC-2");  // POSIX sign: two hours east of UTC, no daylight saving
  // The same moment twice: 20:00 in UTC is 22:00 in the pinned zone.
  const int64_t utc = at(2026, 12, 23, 20, 0, 0);
  const int64_t local = at(2026, 12, 23, 22, 0, 0);
  EXPECT_EQ(utcToLocalTicks(utc), local);
  EXPECT_EQ(localToUtcTicks(local), utc);

  struct Case {
    const char* name;
    TickTime time;
    std::string text;
    TickTime readBack;
  };
  const Case cases[] = {
      {"local: UTC ticks with bit 63",
       {local, TimeKind::Local},
       std::to_string(static_cast<int64_t>(static_cast<uint64_t>(utc) | (1ULL << 63))),
       {local, TimeKind::Local}},
      {"utc: bit 62, read back as local",
       {utc, TimeKind::Utc},
       std::to_string(utc | (1LL << 62)),
       {local, TimeKind::Local}},
      {"unspecified: plain ticks", {utc, TimeKind::Unspecified}, std::to_string(utc), {utc, TimeKind::Unspecified}},
      {"the beginning of time", {0, TimeKind::Unspecified}, "0", {0, TimeKind::Unspecified}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = packTime(c.time);
    EXPECT_EQ(packed, c.text);
    // Only a time of unspecified kind comes back exactly as given in every zone; the UTC one
    // returns as local, here 22:00 for 20:00.
    EXPECT_EQ(unpackTime(packed), c.readBack);
  }
  // Bit 63 is the sign bit of the 64-bit number.
  EXPECT_LT(std::stoll(packTime({local, TimeKind::Local})), 0) << "a local time is stored as a negative number";

  tc::Settings s;
  EXPECT_EQ(getPackedTime(s, "ClaimTimeOut"), TickTime{}) << "absent reads as \"0\"";
  setPackedTime(s, "Nnofi", {local, TimeKind::Local});
  EXPECT_EQ(getPackedTime(s, "Nnofi"), (TickTime{local, TimeKind::Local}));
  // Text that is not entirely a number is refused, down to the blank in "12 ", and so are twenty
  // digits, which overflow 64 bits. Reading such a setting gives the default time and logs its
  // key.
  for (const char* bad : {"", "soon", "12 ", "-", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(unpackTime(bad));
    s.setString("Nnofi", bad);
    tc::LogCapture log;
    EXPECT_EQ(getPackedTime(s, "Nnofi"), TickTime{});
    EXPECT_TRUE(log.contains("Nnofi"));
  }
}

TEST(DateText, GeneralPatternRoundTripsAndRejectsAnythingElse) {
  EXPECT_EQ(minDateTimeText(), "01/01/0001 00:00:00");
  // Tick 0 is the first moment of year 1.
  EXPECT_EQ(parseGeneralDateTime("01/01/0001 00:00:00"), 0);
  const int64_t t = at(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(formatGeneralDateTime(t), "02/29/2024 23:59:58");
  EXPECT_EQ(parseGeneralDateTime("02/29/2024 23:59:58"), t);
  EXPECT_EQ(formatGeneralDateTime(at(9999, 12, 31, 23, 59, 59)), "12/31/9999 23:59:59");
  // The date must exist and every field must have its full width: 2023 has no February 29, and
  // "1/1/2024" lacks the zeros.
  for (const char* bad :
       {"", "2024-02-29 23:59:58", "02/30/2024 10:00:00", "02/29/2023 10:00:00", "13/01/2024 10:00:00",
        "01/01/2024 24:00:00", "1/1/2024 10:00:00", "01/01/2024 10:00:00 PM", "01/01/0000 10:00:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseGeneralDateTime(bad));
  }
}
