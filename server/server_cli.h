#pragma once

#include <string>
#include <variant>
#include <vector>

#include "server/server_config.h"

namespace tc::server {

struct CliHelp {};

// tumblecrate-server [--listen 127.0.0.1:PORT] [--db FILE | --db postgresql://...] [--base /] ...
// Returns the config, CliHelp for --help, or an error message.
std::variant<ServerConfig, CliHelp, std::string> parseCommandLine(const std::vector<std::string>& args);

std::string usageText();
// "tumblecrate-server: PROBLEM" and the hint to --help, as every program of ours says it.
std::string usageErrorText(const std::string& problem);

}  // namespace tc::server
