/*
 * Turns the command line into AppOptions in two passes. First the parser's handlers check each
 * value by itself and store it; then parseOptions refuses options that contradict each other. The
 * help and usage error texts come from a parser built by the same function, so a new option added
 * there is accepted and documented together.
 */
#include "options.h"

#include <charconv>
#include <limits>
#include <memory>

#include "tc/cli.h"
#include "tc/clock.h"

namespace tc {
namespace {

// Digits only: "-1", "+3", "12abc" and numbers that do not fit are all refused.
std::optional<uint64_t> parseUnsigned(const std::string& s) {
  // The empty test comes first, so s[0] is looked at only when there is a character.
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first non-digit and still reports success: "12abc" gives 12 with `end`
  // at the 'a', so the end must be checked too. `ec` catches overflow, such as
  // 18446744073709551616.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The command line, its values landing in `o`.
std::unique_ptr<cli::Parser> makeParser(AppOptions& o) {
  // The handlers hold a reference to `o`, so it must outlive the parser. A handler returns an
  // empty string to accept a value, or the reason for refusing it, and stores only what passed.
  auto p = std::make_unique<cli::Parser>("tumblecrate", "Tumblecrate, a tap-to-clear puzzle game.");
  p->flag("headless", "run without a window or sound device (fixed 1/60 s steps)", o.headless);
  p->option("data-dir", "DIR", "keep settings and saves in DIR instead of the usual folder",
            [&o](const std::string& v) -> std::string {
              if (v.empty()) return "needs a folder";
              o.dataDir = v;
              return "";
            });
  p->option("seed", "N", "seed the random generator (same seed, same game)", [&o](const std::string& v) -> std::string {
    auto n = parseUnsigned(v);
    if (!n) return "needs a whole number from 0 to 18446744073709551615";
    o.seed = *n;
    return "";
  });
  p->option("frames", "N", "stop after N frames", [&o](const std::string& v) -> std::string {
    auto n = parseUnsigned(v);
    // Zero is refused because `frames` == 0 means "run until quit". The upper bound keeps the cast
    // to int64_t from turning negative.
    if (!n || *n == 0 || *n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return "needs a whole number of at least 1";
    o.frames = static_cast<int64_t>(*n);
    return "";
  });
  p->option("screenshot", "FILE", "write the last drawn frame to FILE as PNG (window only)",
            [&o](const std::string& v) -> std::string {
              if (v.empty()) return "needs a file name";
              o.screenshot = v;
              return "";
            });
  p->option("audio-out", "FILE", "also write the mixed sound to FILE as WAV (window or headless)",
            [&o](const std::string& v) -> std::string {
              if (v.empty()) return "needs a file name";
              o.audioOut = v;
              return "";
            });
  p->option("server", "URL", "leaderboard server base address (default http://127.0.0.1:8080/)",
            [&o](const std::string& v) -> std::string {
              if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
                return "needs an http:// or https:// address";
              o.server = v;
              return "";
            });
  p->option("level", "N", "start straight in level N", [&o](const std::string& v) -> std::string {
    auto n = parseUnsigned(v);
    // The upper bound is tested on the 64-bit value, so the cast to int can not overflow.
    if (!n || *n == 0 || *n > 100000) return "needs a level number of at least 1";
    o.level = static_cast<int>(*n);
    return "";
  });
  p->option("scene", "NAME", "start in the named scene (\"Kit Demo A\" shows the colour fade)",
            [&o](const std::string& v) -> std::string {
              if (v.empty()) return "needs a scene name";
              o.scene = v;
              return "";
            });
  p->flag("driver", "with --headless: read JSON commands on stdin, answer on stdout", o.driver);
  p->option("bot", "best|worst", "the game taps by itself: the biggest or the smallest group",
            [&o](const std::string& v) -> std::string {
              if (v != "best" && v != "worst") return "takes best or worst";
              o.bot = v;
              return "";
            });
  p->flag("bot-watch-ads", "with --bot: watch the free booster video instead of closing the offer", o.botWatchAds);
  p->option("clock", "UNIX_MS", "pin the wall clock (lives, rewards) at this time, in ms since 1970 UTC",
            [&o](const std::string& v) -> std::string {
              auto n = parseUnsigned(v);
              // Up to the year 9999, which the packed save times still hold.
              if (!n || *n > static_cast<uint64_t>(WallClock::kMaxUnixMs))
                return "needs milliseconds since 1970-01-01 UTC";
              o.clockUnixMs = static_cast<int64_t>(*n);
              return "";
            });
  p->option("size", "WxH", "window size in points, such as 450x800 or 1280x720 (default 450x800)",
            [&o](const std::string& v) -> std::string {
              int w = 0, h = 0;
              // windowSize makes a handler that fills w and h, called at once on v. The size is
              // stored only when it gives no complaint, so "450x800" becomes {450, 800} and a
              // refused value leaves it unset.
              std::string why = cli::windowSize(w, h)(v);
              if (why.empty()) o.size = std::pair<int, int>{w, h};
              return why;
            });
  addLogOptions(*p, o.logLevel);
  return p;
}

// Starts from a new result, so options gathered before the error are dropped and the caller gets
// defaults with the message.
ParsedOptions error(std::string message) {
  ParsedOptions r;
  r.action = ParsedOptions::Action::Error;
  r.error = std::move(message);
  return r;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions r;
  AppOptions& o = r.options;
  const cli::Parser::Result parsed = makeParser(o)->parse(args);
  switch (parsed.outcome) {
    case cli::Parser::Outcome::Run:
      break;
    case cli::Parser::Outcome::Help:
      r.action = ParsedOptions::Action::Help;
      return r;
    case cli::Parser::Outcome::Version:
      r.action = ParsedOptions::Action::Version;
      return r;
    case cli::Parser::Outcome::Error:
      return error(parsed.message);
  }
  // These checks wait for the whole line, so the order of the options does not matter. The first
  // conflict found is the one reported: --driver with --bot but no --headless complains about
  // --bot. Help and version have returned by now and skip them.
  if (o.scene && o.level) return error("--level opens the play scene; it can not be used with --scene");
  if (o.driver && o.bot) return error("--bot plays by itself; the driver takes the taps from its input");
  if (o.botWatchAds && !o.bot) return error("--bot-watch-ads tells the bot what to do; add --bot");
  if (o.driver && !o.headless) return error("--driver runs headless; add --headless");
  // A positive count means --frames was given, since its handler refuses 0.
  if (o.driver && o.frames > 0) return error("--driver reads commands until its input ends; --frames does not apply");
  if (o.headless && !o.screenshot.empty())
    return error("--screenshot needs the window; it can not be used with --headless");
  return r;
}

std::string usageText() {
  // The parser needs somewhere to put values, but nothing is parsed here.
  AppOptions unused;
  return makeParser(unused)->help();
}

std::string usageErrorText(std::string_view error) {
  AppOptions unused;
  return makeParser(unused)->errorText(error);
}

}  // namespace tc
