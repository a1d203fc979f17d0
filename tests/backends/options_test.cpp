/*
 * Feeds argument lists to parseOptions and compares the action, error text and option fields that
 * come back with the expected ones. The table test judges only the outcome and a fragment of the
 * message, the next one checks that accepted values arrive unchanged in their fields, and the last
 * one searches the usage text for option names. Each parse starts from its own argument list and
 * the tests share no state, so they can run in any order.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace tc {
namespace {

using Action = ParsedOptions::Action;

struct Case {
  std::vector<std::string> args;
  Action action;
  // Compared only when action is Error. A fragment is enough, so the wording around it can change
  // without breaking the row.
  std::string errorHas;  // for errors: part of the message
};

TEST(Options, TableOfCommandLines) {
  // Limits are tested from both sides: 18446744073709551615 is the largest 64-bit unsigned number
  // and is accepted, one more is refused. A following word that is itself an option does not count
  // as a value, so "--data-dir --headless" lacks one, while the -3 after --frames is read and
  // fails the range check. Some rows hold options that are fine alone and fail only together, such
  // as --scene with --level.
  const std::vector<Case> cases = {
      {{}, Action::Run, ""},
      {{"--headless", "--frames", "600"}, Action::Run, ""},
      {{"--frames=5", "--seed=0", "--data-dir=/tmp/x"}, Action::Run, ""},
      {{"--screenshot", "shot.png", "--frames", "120"}, Action::Run, ""},
      {{"--help"}, Action::Help, ""},
      {{"-h"}, Action::Help, ""},
      {{"--headless", "--version"}, Action::Version, ""},
      {{"--version=1"}, Action::Error, "takes no value"},
      {{"--seed", "18446744073709551615"}, Action::Run, ""},
      // errors
      {{"--bogus"}, Action::Error, "unknown option '--bogus'"},
      {{"--bogus=3"}, Action::Error, "unknown option '--bogus=3'"},
      {{"level3"}, Action::Error, "unexpected argument 'level3'"},
      {{"--frames"}, Action::Error, "--frames needs a value"},
      {{"--frames", "0"}, Action::Error, "at least 1"},
      {{"--frames", "-3"}, Action::Error, "at least 1"},
      {{"--frames", "12abc"}, Action::Error, "'12abc'"},
      {{"--frames", "99999999999999999999"}, Action::Error, "--frames"},
      {{"--seed", "18446744073709551616"}, Action::Error, "--seed"},
      {{"--seed", "+4"}, Action::Error, "--seed"},
      {{"--seed="}, Action::Error, "--seed"},
      {{"--data-dir", "--headless"}, Action::Error, "--data-dir needs a value"},
      {{"--data-dir="}, Action::Error, "needs a folder"},
      {{"--screenshot="}, Action::Error, "needs a file name"},
      {{"--headless=yes"}, Action::Error, "takes no value"},
      {{"--headless", "--screenshot", "a.png"}, Action::Error, "--headless"},
      {{"--server", "http://127.0.0.1:8080/"}, Action::Run, ""},
      {{"--server", "ftp://example"}, Action::Error, "http://"},
      {{"--server"}, Action::Error, "--server needs a value"},
      {{"--level", "3"}, Action::Run, ""},
      {{"--level", "0"}, Action::Error, "at least 1"},
      {{"--scene", "Kit Demo A"}, Action::Run, ""},
      {{"--level", "1", "--bot", "best"}, Action::Run, ""},
      {{"--bot", "sometimes"}, Action::Error, "best or worst"},
      {{"--headless", "--driver", "--bot", "best"}, Action::Error, "--bot"},
      {{"--scene", "Play", "--level", "2"}, Action::Error, "--scene"},
      {{"--headless", "--driver", "--seed", "5"}, Action::Run, ""},
      {{"--driver"}, Action::Error, "--headless"},
      {{"--headless", "--driver", "--frames", "3"}, Action::Error, "--frames"},
      {{"--clock", "1797019200000"}, Action::Run, ""},
      {{"--clock", "-5"}, Action::Error, "--clock needs milliseconds"},
      {{"--clock", "999999999999999999"}, Action::Error, "--clock"},
      {{"--size", "1280x720"}, Action::Run, ""},
      {{"--size=360X640"}, Action::Run, ""},
      {{"--size", "1280"}, Action::Error, "WIDTHxHEIGHT"},
      {{"--size", "x720"}, Action::Error, "WIDTHxHEIGHT"},
      {{"--size", "99x800"}, Action::Error, "100 to 16384"},
      {{"--size", "450x800x2"}, Action::Error, "WIDTHxHEIGHT"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    // The trace lasts until the end of this pass, so a failure in either check below names its
    // row.
    SCOPED_TRACE("args: " + line);
    ParsedOptions p = parseOptions(c.args);
    // EXPECT rather than ASSERT, so one bad row does not hide those after it.
    EXPECT_EQ(p.action, c.action) << p.error;
    if (c.action == Action::Error) {
      EXPECT_NE(p.error.find(c.errorHas), std::string::npos) << p.error;
    }
  }
}

TEST(Options, ValuesLandInTheirFields) {
  ParsedOptions p = parseOptions({"--headless", "--data-dir", "/tmp/saves", "--seed", "42", "--frames=600"});
  // Stops here on a refused line, since the field checks below make sense only after a successful
  // parse.
  ASSERT_EQ(p.action, Action::Run) << p.error;
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.dataDir, std::filesystem::path("/tmp/saves"));
  EXPECT_EQ(p.options.seed, 42u);
  EXPECT_EQ(p.options.frames, 600);
  EXPECT_TRUE(p.options.screenshot.empty());

  // With no arguments, seed stays unset rather than 0, because --seed=0 is a valid choice. For
  // frames a plain 0 can mean "not given", as the parser refuses --frames 0.
  ParsedOptions d = parseOptions({});
  EXPECT_FALSE(d.options.headless);
  EXPECT_FALSE(d.options.dataDir.has_value());
  EXPECT_FALSE(d.options.seed.has_value());
  EXPECT_EQ(d.options.frames, 0);

  // The last of a repeated option wins, as on most command lines.
  EXPECT_EQ(parseOptions({"--frames", "3", "--frames", "7"}).options.frames, 7);
  // The top of the range would not survive a detour through a signed 64-bit number or a double.
  EXPECT_EQ(parseOptions({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615ull);
  EXPECT_EQ(parseOptions({"--clock", "1797019200000"}).options.clockUnixMs, 1797019200000);
  // Two different numbers, so swapped width and height would show.
  EXPECT_EQ(parseOptions({"--size", "720x1280"}).options.size, (std::pair<int, int>{720, 1280}));
}

TEST(Options, HelpNamesEveryOption) {
  const std::string u = usageText();
  // The placeholder is part of the searched text, so changing DIR in the help breaks this too.
  for (const char* opt : {"--headless", "--data-dir DIR", "--seed N", "--frames N", "--screenshot FILE", "--version",
                          "--help", "--clock UNIX_MS", "--size WxH"})
    EXPECT_NE(u.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace tc
