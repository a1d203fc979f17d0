/*
 * Turns the server's command-line options into a ServerConfig, or into a help marker or an error
 * text. parseCommandLine owns a config and builds a parser whose handlers hold a reference to it,
 * so values land there while the parser runs. Options with a plain value go through applyOption,
 * which checks the text and answers with an empty string or a problem; the yes/no switches have
 * small handlers of their own. Help and usage errors come from the same parser, so a new plain
 * option needs both a branch in applyOption and an add() line in makeParser.
 */
#include "server/server_cli.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "server/fields.h"
#include "server/redis_connection.h"
#include "server/web_files.h"
#include "tc/cli.h"

#ifndef TC_SERVER_CONFIG_FILE
// A build may define another path. It must be a string literal, because the help text below joins
// it to its neighbours at compile time.
#define TC_SERVER_CONFIG_FILE "/etc/tumblecrate/server.conf"
#endif

namespace tc::server {

namespace {

// Both bounds are inclusive, and text that does not parse gives the same nullopt as a number out
// of range. The callers cast the result to int, size_t or uint16_t without another check, so the
// bounds passed here are what keeps those casts from overflowing.
std::optional<int64_t> number(const std::string& text, int64_t min, int64_t max) {
  auto v = parseDecimal(text);
  if (!v || *v < min || *v > max) return std::nullopt;
  return v;
}

// "HOST:PORT" or "[v6]:PORT".
std::optional<std::pair<std::string, uint16_t>> hostPort(const std::string& value) {
  // The last colon parts host and port, because an IPv6 host has colons of its own: "[::1]:8080"
  // splits into "[::1]" and "8080".
  size_t colon = value.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = value.substr(0, colon);
  // The brackets serve the notation and are not part of the address, so "[::1]" is kept as "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto port = number(value.substr(colon + 1), 0, 65535);
  // Checked after the brackets are gone, so both ":8080" and "[]:8080" are refused for want of a
  // host.
  if (host.empty() || !port) return std::nullopt;
  return std::make_pair(host, static_cast<uint16_t>(*port));
}

}  // namespace

namespace {

// One option's value into cfg: "" when taken, else what is wrong ("--threads needs a number ...").
std::string applyOption(ServerConfig& cfg, const std::string& arg, const std::string& value) {
  {  // one branch per option
    // The two listeners share the parsing, and arg picks which pair of fields is written. Nothing
    // is written until the whole value has parsed, so a bad port leaves host and port as they
    // were.
    if (arg == "--listen" || arg == "--metrics-listen") {
      auto address = hostPort(value);
      if (!address) return arg + " needs HOST:PORT with a port from 0 to 65535";
      (arg == "--listen" ? cfg.host : cfg.metricsHost) = address->first;
      (arg == "--listen" ? cfg.port : cfg.metricsPort) = address->second;
    } else if (arg == "--db") {
      // Just emptiness is refused here; whether the target can be opened shows when the store is
      // opened.
      if (value.empty()) return std::string("--db needs a file or a postgresql:// address");
      cfg.db = value;
    } else if (arg == "--base") {
      // Taken as given. The rule that a base path starts and ends with '/' is not checked at this
      // point.
      cfg.base = value;
    } else if (arg == "--threads") {
      auto n = number(value, 1, 256);
      if (!n) return std::string("--threads needs a number from 1 to 256");
      cfg.threads = static_cast<int>(*n);
    } else if (arg == "--max-connections") {
      auto n = number(value, 1, 1000000);
      if (!n) return std::string("--max-connections needs a number from 1 to 1000000");
      cfg.maxConnections = static_cast<size_t>(*n);
    } else if (arg == "--max-connections-per-address") {
      auto n = number(value, 1, 1000000);
      if (!n) return std::string("--max-connections-per-address needs a number from 1 to 1000000");
      cfg.maxConnectionsPerAddress = static_cast<size_t>(*n);
    } else if (arg == "--post-limit") {
      auto n = number(value, 0, 1000000);
      if (!n) return std::string("--post-limit needs a number from 0 to 1000000");
      cfg.leaderboard.postsPerMinute = static_cast<int>(*n);
    } else if (arg == "--level-top") {
      auto n = number(value, 1, 1000);
      if (!n) return std::string("--level-top needs a number from 1 to 1000");
      cfg.leaderboard.levelTopSize = static_cast<int>(*n);
    } else if (arg == "--rank") {
      // "index" is the one word that is not an address. Anything else must parse as a Redis
      // address; the parsed form is dropped after the check and the text itself is stored.
      if (value != "index") {
        auto address = parseRedisAddress(value);
        if (auto* problem = std::get_if<std::string>(&address)) return *problem;
      }
      cfg.leaderboard.ranks.target = value;
    } else if (arg == "--register-limit") {
      auto n = number(value, 0, 1000000);
      if (!n) return std::string("--register-limit needs a number from 0 to 1000000");
      cfg.accounts.registersPerMinute = static_cast<int>(*n);
    } else if (arg == "--account-limit" || arg == "--account-limit-per-account" || arg == "--code-guess-limit") {
      // Three limits with one range and one message, told apart again below, since each derives
      // its burst in another way.
      auto n = number(value, 0, 1000000);
      if (!n) return arg + " needs a number from 0 to 1000000";
      int v = static_cast<int>(*n);
      AccountOptions& a = cfg.accounts;
      if (arg == "--account-limit") {
        a.requestsPerMinute = v;
        // A quarter of the rate: 240 a minute gives a burst of 60. Integer division turns 2 / 4
        // into 0, so max() keeps the burst at 1 or more, also when the limit is 0.
        a.requestBurst = std::max(1, v / 4);
      } else if (arg == "--account-limit-per-account") {
        a.accountRequestsPerMinute = v;
        // A third of the rate: 60 a minute gives a burst of 20, and a limit of 1 or 2 still gives
        // 1.
        a.accountBurst = std::max(1, v / 3);
      } else {
        a.codeGuessesPerHour = v;
        // The burst is the full hourly number, so 10 guesses may come at once; a limit of 0 still
        // leaves a burst of 1.
        a.codeGuessBurst = std::max(1, v);
      }
    } else if (arg == "--log-file") {
      if (value.empty()) return std::string("--log-file needs a file");
      cfg.logFile = value;
    } else if (arg == "--web") {
      // Read (and compressed) now, once: the first player waits for nothing, and a wrong folder
      // stops the start.
      std::string why;
      if (!WebFiles::shared(value, &why)) return "--web " + why;
      cfg.webDir = value;
    } else if (arg == "--levels") {
      if (value.empty()) return std::string("--levels needs a folder");
      cfg.proof.levelsDir = value;
    } else if (arg == "--max-replay-commands") {
      auto n = number(value, 1, 1000000);
      if (!n) return std::string("--max-replay-commands needs a number from 1 to 1000000");
      cfg.proof.limits.maxCommands = static_cast<size_t>(*n);
    } else if (arg == "--avatars") {
      if (value.empty()) return std::string("--avatars needs a folder");
      cfg.accounts.avatarDir = value;
    } else {
      // Reached when makeParser lists an option through add() that has no branch above.
      return "unknown option " + arg;
    }
  }
  // Empty means accepted; the parser's handlers use the same convention.
  return "";
}

// The command line, each option's value landing in cfg.
std::unique_ptr<cli::Parser> makeParser(ServerConfig& cfg) {
  // The handlers added below keep a reference to cfg, so the config must outlive the parser.
  auto p = std::make_unique<cli::Parser>("tumblecrate-server", "The leaderboard server of Tumblecrate.");
  // Registers one option whose value goes through applyOption. The handler copies arg, which is
  // gone when add() returns, but refers to the caller's cfg.
  auto add = [&](const char* name, const char* valueName, const char* help) {
    const std::string arg = std::string("--") + name;
    p->option(name, valueName, help, [&cfg, arg](const std::string& value) {
      // applyOption begins its own messages with the option's name, which is cut off here:
      // "--threads needs a number from 1 to 256" becomes "needs a number from 1 to 256". A text
      // without that prefix passes unchanged.
      std::string why = applyOption(cfg, arg, value);
      // The parser names the option itself.
      if (why.rfind(arg + " ", 0) == 0) why.erase(0, arg.size() + 1);
      return why;
    });
  };
  add("listen", "HOST:PORT", "address to serve on (default 127.0.0.1:8080; [::1]:PORT for IPv6; port 0 picks one)");
  add("db", "TARGET",
      "SQLite file (default tumblecrate.db, created on first start) or a\npostgresql:// connection address");
  add("base", "PATH", "path in front of the endpoints (default /)");
  add("web", "DIR", "serve the game's web build from DIR at /play/ (make web builds build/web)");
  add("threads", "N", "worker threads (default: one per core, at most 16)");
  add("max-connections", "N", "open connections at most (default 1024)");
  add("max-connections-per-address", "N",
      "open connections one client address may hold\n(default: a quarter of --max-connections)");
  add("post-limit", "N", "posts per minute per client address (default 120, 0 = no limit)");
  add("level-top", "N", "players in a level's top list (default 20)");
  add("rank", "TARGET",
      "where the world order lives: index (default, in this process) or\nredis://HOST:PORT[/DB], shared by several "
      "processes over one PostgreSQL");
  add("metrics-listen", "HOST:PORT", "serve /metrics on this address only (default: on --listen)");
  // A switch on the command line; "yes" or "no" in the settings file.
  p->optionalValue("require-token", {"yes", "no"}, "yes",
                   "refuse posts without the token of the player they name (default no)",
                   [&cfg](const std::string& value) -> std::string {
                     if (value != "yes" && value != "no") return "takes yes or no";
                     cfg.accounts.requireToken = value == "yes";
                     return "";
                   });
  // The pointer to member lets one handler serve several bool fields of ProofOptions. Values other
  // than the two words are refused and leave the field alone.
  auto yesNo = [&](const char* name, bool ProofOptions::*field, const char* help) {
    p->optionalValue(name, {"yes", "no"}, "yes", help, [&cfg, field](const std::string& value) -> std::string {
      if (value != "yes" && value != "no") return "takes yes or no";
      cfg.proof.*field = value == "yes";
      return "";
    });
  };
  yesNo("verify-scores", &ProofOptions::verify,
        "replay the game that a level post carries and store the score only when\nthe replay ends in it (default yes)");
  yesNo(
      "require-verified", &ProofOptions::requireVerified,
      "refuse level scores that cannot be proved: no record, or a level file\nthis server does not have (default no)");
  add("levels", "DIR", "folder of the shipped level files to prove scores on (default: the build's)");
  add("max-replay-commands", "N", "commands a posted game may hold at most (default 5000)");
  add("register-limit", "N", "new accounts per minute per client address (default 1, burst 5, 0 = no limit)");
  add("account-limit", "N",
      "account requests per minute per client address (default 240, burst a\nquarter; 0 = no limit)");
  add("account-limit-per-account", "N", "account requests per minute per account (default 60, burst a third)");
  add("code-guess-limit", "N",
      "friend codes that match no one, per hour per client address and per\naccount (default 10); past it AddFriend "
      "is refused");
  add("avatars", "DIR", "folder of the avatar pictures 0.png ... (default: those the build drew)");
  add("log-file", "FILE",
      "append the request log to FILE instead of stderr; SIGHUP opens it\nagain (after log rotation)");
  // Read by loadServerOptions before the rest; listed here for the help.
  p->option("config", "FILE",
            "read these options from FILE, one \"name = value\" a line (default\n" TC_SERVER_CONFIG_FILE
            " when it exists); the command line wins",
            [](const std::string&) { return std::string(); });
  return p;
}

}  // namespace

std::string usageText() {
  // makeParser needs a config to bind its handlers to. Nothing is parsed here, so this one is
  // thrown away.
  ServerConfig unused;
  return makeParser(unused)->help();
}

std::string usageErrorText(const std::string& problem) {
  ServerConfig unused;
  return makeParser(unused)->errorText(problem);
}

std::variant<ServerConfig, CliHelp, std::string> parseCommandLine(const std::vector<std::string>& args) {
  ServerConfig cfg;
  // The parser is a temporary that is gone after this statement, while cfg lives on with the
  // values its handlers wrote.
  const cli::Parser::Result r = makeParser(cfg)->parse(args);
  switch (r.outcome) {
    case cli::Parser::Outcome::Run:
      // Options that were not given keep the defaults of ServerConfig.
      return cfg;
    case cli::Parser::Outcome::Help:
      return CliHelp{};
    case cli::Parser::Outcome::Version:  // loadServerOptions answers --version before this
      return std::string("--version comes alone");
    case cli::Parser::Outcome::Error:
      break;
  }
  // Values taken before the faulty option are dropped along with cfg, so a caller gets a full
  // config or none.
  return r.message;
}

}  // namespace tc::server
