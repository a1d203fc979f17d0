#include "options.h"

#include <charconv>
#include <limits>

#include "tc/clock.h"

namespace tc {
namespace {

// Digits only: "-1", "+3", "12abc" and numbers that do not fit are all refused.
std::optional<uint64_t> parseUnsigned(const std::string& s) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// "1280x720": two whole numbers joined by an x, each within what a window can be.
std::optional<std::pair<int, int>> parseSize(const std::string& s) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  auto w = parseUnsigned(s.substr(0, x)), h = parseUnsigned(s.substr(x + 1));
  constexpr uint64_t kMin = 100, kMax = 16384;
  if (!w || !h || *w < kMin || *h < kMin || *w > kMax || *h > kMax) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(*w), static_cast<int>(*h)};
}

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
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      if (auto eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    const bool takesValue = name == "--data-dir" || name == "--seed" || name == "--frames" || name == "--screenshot" ||
                            name == "--server" || name == "--level" || name == "--scene" || name == "--bot" ||
                            name == "--clock" || name == "--size" || name == "--audio-out";
    const bool isFlag = name == "--help" || name == "-h" || name == "--version" || name == "--headless" ||
                        name == "--driver" || name == "--bot-watch-ads";
    if (!takesValue && !isFlag) {
      if (name.rfind('-', 0) == 0) return error("unknown option '" + args[i] + "'");
      return error("unexpected argument '" + name + "'");
    }
    std::string value;
    if (takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        // "--data-dir --headless" is a forgotten value, not a folder called "--headless".
        value = args[++i];
      } else {
        return error("option " + name + " needs a value");
      }
    } else if (inlineValue) {
      return error("option " + name + " takes no value");
    }

    if (name == "--help" || name == "-h") {
      r.action = ParsedOptions::Action::Help;
      return r;
    } else if (name == "--version") {
      r.action = ParsedOptions::Action::Version;
      return r;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--driver") {
      o.driver = true;
    } else if (name == "--bot-watch-ads") {
      o.botWatchAds = true;
    } else if (name == "--level") {
      auto v = parseUnsigned(value);
      if (!v || *v == 0 || *v > 100000)
        return error("option --level needs a level number of at least 1, not '" + value + "'");
      o.level = static_cast<int>(*v);
    } else if (name == "--data-dir") {
      if (value.empty()) return error("option --data-dir needs a folder");
      o.dataDir = value;
    } else if (name == "--seed") {
      auto v = parseUnsigned(value);
      if (!v) return error("option --seed needs a whole number from 0 to 18446744073709551615, not '" + value + "'");
      o.seed = *v;
    } else if (name == "--frames") {
      auto v = parseUnsigned(value);
      if (!v || *v == 0 || *v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return error("option --frames needs a whole number of at least 1, not '" + value + "'");
      o.frames = static_cast<int64_t>(*v);
    } else if (name == "--bot") {
      if (value != "best" && value != "worst") return error("option --bot takes best or worst, not '" + value + "'");
      o.bot = value;
    } else if (name == "--scene") {
      if (value.empty()) return error("option --scene needs a scene name");
      o.scene = value;
    } else if (name == "--server") {
      if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
        return error("option --server needs an http:// or https:// address, not '" + value + "'");
      o.server = value;
    } else if (name == "--audio-out") {
      if (value.empty()) return error("option --audio-out needs a file name");
      o.audioOut = value;
    } else if (name == "--clock") {
      auto v = parseUnsigned(value);
      // Up to the year 9999, which the packed save times still hold.
      if (!v || *v > static_cast<uint64_t>(WallClock::kMaxUnixMs))
        return error("option --clock needs milliseconds since 1970-01-01 UTC, not '" + value + "'");
      o.clockUnixMs = static_cast<int64_t>(*v);
    } else if (name == "--size") {
      auto v = parseSize(value);
      if (!v)
        return error("option --size needs WIDTHxHEIGHT in points, each 100 to 16384, such as 1280x720, not '" + value +
                     "'");
      o.size = *v;
    } else if (name == "--screenshot") {
      if (value.empty()) return error("option --screenshot needs a file name");
      o.screenshot = value;
    }
  }
  if (o.scene && o.level) return error("--level opens the play scene; it can not be used with --scene");
  if (o.driver && o.bot) return error("--bot plays by itself; the driver takes the taps from its input");
  if (o.botWatchAds && !o.bot) return error("--bot-watch-ads tells the bot what to do; add --bot");
  if (o.driver && !o.headless) return error("--driver runs headless; add --headless");
  if (o.driver && o.frames > 0) return error("--driver reads commands until its input ends; --frames does not apply");
  if (o.headless && !o.screenshot.empty())
    return error("--screenshot needs the window; it can not be used with --headless");
  return r;
}

std::string usageText(std::string_view program) {
  std::string p(program);
  return "Usage: " + p +
         " [options]\n"
         "Tumblecrate, a tap-to-clear puzzle game.\n"
         "\n"
         "Options:\n"
         "  --headless          run without a window or sound device (fixed 1/60 s steps)\n"
         "  --data-dir DIR      keep settings and saves in DIR instead of the usual folder\n"
         "  --seed N            seed the random generator (same seed, same game)\n"
         "  --frames N          stop after N frames\n"
         "  --screenshot FILE   write the last drawn frame to FILE as PNG (window only)\n"
         "  --audio-out FILE    also write the mixed sound to FILE as WAV (window or headless)\n"
         "  --server URL        leaderboard server base address (default http://127.0.0.1:8080/)\n"
         "  --level N           start straight in level N\n"
         "  --scene NAME        start in the named scene (\"Kit Demo A\" shows the colour fade)\n"
         "  --driver            with --headless: read JSON commands on stdin, answer on stdout\n"
         "  --bot best|worst    the game taps by itself: the biggest or the smallest group\n"
         "  --bot-watch-ads     with --bot: watch the free booster video instead of closing the offer\n"
         "  --clock UNIX_MS     pin the wall clock (lives, rewards) at this time, in ms since 1970 UTC\n"
         "  --size WxH          window size in points, such as 450x800 or 1280x720 (default 450x800)\n"
         "  --version           print the version and exit\n"
         "  -h, --help          show this help\n";
}

}  // namespace tc
