#pragma once

#include <string>
#include <variant>
#include <vector>

#include "server/server_cli.h"

namespace tc::server {

struct CliVersion {};

// Reads a configuration file into the command-line arguments it stands for:
// "listen = 127.0.0.1:8080" becomes {"--listen", "127.0.0.1:8080"}. Blank
// lines and lines starting with '#' are skipped; every name is a long option
// without its dashes and may appear once. Each value is checked here, so a
// mistake names the file and line. Returns the arguments or an error message.
std::variant<std::vector<std::string>, std::string> readConfigFile(const std::string& path);

// The installed program's settings file (SYSCONFDIR/tumblecrate/server.conf);
// "" for a program run from the build tree, which keeps to its defaults.
std::string defaultConfigFile();

// The whole start-up: --help and --version first, then the options of the
// configuration file (the one --config names, else defaultFile when it
// exists), then the command line's, which override the file's.
std::variant<ServerConfig, CliHelp, CliVersion, std::string> loadServerOptions(const std::vector<std::string>& args,
                                                                               const std::string& defaultFile);

}  // namespace tc::server
