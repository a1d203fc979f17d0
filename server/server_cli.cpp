#include "server/server_cli.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "server/fields.h"
#include "server/redis_connection.h"

#ifndef TC_SERVER_CONFIG_FILE
#define TC_SERVER_CONFIG_FILE "/etc/tumblecrate/server.conf"
#endif

namespace tc::server {

namespace {

std::optional<int64_t> number(const std::string& text, int64_t min, int64_t max) {
  auto v = parseDecimal(text);
  if (!v || *v < min || *v > max) return std::nullopt;
  return v;
}

// "HOST:PORT" or "[v6]:PORT".
std::optional<std::pair<std::string, uint16_t>> hostPort(const std::string& value) {
  size_t colon = value.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = value.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto port = number(value.substr(colon + 1), 0, 65535);
  if (host.empty() || !port) return std::nullopt;
  return std::make_pair(host, static_cast<uint16_t>(*port));
}

}  // namespace

std::string usageText() {
  return "Usage: tumblecrate-server [OPTION]...\n"
         "The leaderboard server of Tumblecrate.\n"
         "\n"
         "Options:\n"
         "  --listen HOST:PORT     address to serve on (default 127.0.0.1:8080; [::1]:PORT for IPv6; port 0 picks "
         "one)\n"
         "  --db TARGET            SQLite file (default tumblecrate.db, created on first start) or a\n"
         "                         postgresql:// connection address\n"
         "  --base PATH            path in front of the endpoints (default /)\n"
         "  --threads N            worker threads (default: one per core, at most 16)\n"
         "  --max-connections N    open connections at most (default 1024)\n"
         "  --max-connections-per-address N  open connections one client address may hold\n"
         "                         (default: a quarter of --max-connections)\n"
         "  --post-limit N         posts per minute per client address (default 120, 0 = no limit)\n"
         "  --level-top N          players in a level's top list (default 20)\n"
         "  --rank TARGET          where the world order lives: index (default, in this process) or\n"
         "                         redis://HOST:PORT[/DB], shared by several processes over one PostgreSQL\n"
         "  --metrics-listen HOST:PORT  serve /metrics on this address only (default: on --listen)\n"
         "  --require-token [yes|no]  refuse posts without the token of the player they name (default no)\n"
         "  --register-limit N     new accounts per minute per client address (default 1, burst 5, 0 = no "
         "limit)\n"
         "  --account-limit N      account requests per minute per client address (default 240, burst a\n"
         "                         quarter; 0 = no limit)\n"
         "  --account-limit-per-account N  account requests per minute per account (default 60, burst a third)\n"
         "  --code-guess-limit N   friend codes that match no one, per hour per client address and per\n"
         "                         account (default 10); past it AddFriend is refused\n"
         "  --avatars DIR          folder of the avatar pictures 0.png ... (default: those the build drew)\n"
         "  --log-file FILE        append the request log to FILE instead of stderr; SIGHUP opens it\n"
         "                         again (after log rotation)\n"
         "  --config FILE          read these options from FILE, one \"name = value\" a line (default\n"
         "                         " TC_SERVER_CONFIG_FILE
         " when it exists); the command line wins\n"
         "  --version              print the version and exit\n";
}

std::variant<ServerConfig, CliHelp, std::string> parseCommandLine(const std::vector<std::string>& args) {
  ServerConfig cfg;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return CliHelp{};
    if (arg == "--require-token") {
      // A switch on the command line; "yes" or "no" in the settings file.
      std::string next = i + 1 < args.size() ? args[i + 1] : "";
      if (next == "yes" || next == "no")
        ++i;
      else if (!next.empty() && next.rfind("--", 0) != 0)
        return std::string("--require-token takes yes or no");
      cfg.accounts.requireToken = next != "no";
      continue;
    }
    if (i + 1 >= args.size()) return "missing value after " + arg;
    const std::string& value = args[++i];
    if (arg == "--listen" || arg == "--metrics-listen") {
      auto address = hostPort(value);
      if (!address) return arg + " needs HOST:PORT with a port from 0 to 65535";
      (arg == "--listen" ? cfg.host : cfg.metricsHost) = address->first;
      (arg == "--listen" ? cfg.port : cfg.metricsPort) = address->second;
    } else if (arg == "--db") {
      if (value.empty()) return std::string("--db needs a file or a postgresql:// address");
      cfg.db = value;
    } else if (arg == "--base") {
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
      auto n = number(value, 0, 1000000);
      if (!n) return arg + " needs a number from 0 to 1000000";
      int v = static_cast<int>(*n);
      AccountOptions& a = cfg.accounts;
      if (arg == "--account-limit") {
        a.requestsPerMinute = v;
        a.requestBurst = std::max(1, v / 4);
      } else if (arg == "--account-limit-per-account") {
        a.accountRequestsPerMinute = v;
        a.accountBurst = std::max(1, v / 3);
      } else {
        a.codeGuessesPerHour = v;
        a.codeGuessBurst = std::max(1, v);
      }
    } else if (arg == "--log-file") {
      if (value.empty()) return std::string("--log-file needs a file");
      cfg.logFile = value;
    } else if (arg == "--avatars") {
      if (value.empty()) return std::string("--avatars needs a folder");
      cfg.accounts.avatarDir = value;
    } else {
      return "unknown option " + arg;
    }
  }
  return cfg;
}

}  // namespace tc::server
