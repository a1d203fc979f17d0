#include "server/server_cli.h"

#include "server/fields.h"
#include "server/redis_connection.h"

namespace tc::server {

namespace {

std::optional<int64_t> number(const std::string& text, int64_t min, int64_t max) {
  auto v = parseDecimal(text);
  if (!v || *v < min || *v > max) return std::nullopt;
  return v;
}

}  // namespace

std::string usageText() {
  return "usage: tumblecrate-server [--listen 127.0.0.1:PORT] [--db FILE | --db postgresql://...] [--base /]\n"
         "                          [--threads N] [--max-connections N] [--post-limit N] [--level-top N]\n"
         "                          [--rank redis://HOST:PORT[/DB]]\n"
         "  --listen HOST:PORT     address to serve on (default 127.0.0.1:8080; [::1]:PORT for IPv6; port 0 picks "
         "one)\n"
         "  --db TARGET            SQLite file (default tumblecrate.db, created on first start) or a\n"
         "                         postgresql:// connection address\n"
         "  --base PATH            path in front of the endpoints (default /)\n"
         "  --threads N            worker threads (default: one per core, at most 16)\n"
         "  --max-connections N    open connections at most (default 1024)\n"
         "  --post-limit N         posts per minute per client address (default 120, 0 = no limit)\n"
         "  --level-top N          players in a level's top list (default 20)\n"
         "  --rank TARGET          where the world order lives: index (default, in this process) or\n"
         "                         redis://HOST:PORT[/DB], shared by several processes over one PostgreSQL\n";
}

std::variant<ServerConfig, CliHelp, std::string> parseCommandLine(const std::vector<std::string>& args) {
  ServerConfig cfg;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return CliHelp{};
    if (i + 1 >= args.size()) return "missing value after " + arg;
    const std::string& value = args[++i];
    if (arg == "--listen") {
      size_t colon = value.rfind(':');
      if (colon == std::string::npos) return std::string("--listen needs HOST:PORT");
      std::string host = value.substr(0, colon);
      if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
      auto port = number(value.substr(colon + 1), 0, 65535);
      if (host.empty() || !port) return std::string("--listen needs HOST:PORT with a port from 0 to 65535");
      cfg.host = host;
      cfg.port = static_cast<uint16_t>(*port);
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
    } else {
      return "unknown option " + arg;
    }
  }
  return cfg;
}

}  // namespace tc::server
