/*
 * Builds the server's start-up options by turning settings-file lines into command-line arguments
 * and parsing them together with the real ones. loadServerOptions takes --config out of the
 * arguments, picks a file, lets readConfigFile translate it, and hands the file's arguments
 * followed by the remaining ones to parseCommandLine. Errors travel back as the string alternative
 * of the returned variant.
 */
#include "server/config_file.h"

#include <filesystem>
#include <fstream>
#include <set>

#ifndef TC_SERVER_CONFIG_FILE
#define TC_SERVER_CONFIG_FILE "/etc/tumblecrate/server.conf"
#endif

namespace tc::server {

namespace {

// Strips '\r' too, because getline cuts only at '\n' and a file with CRLF endings would otherwise
// leave one on its values.
std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string defaultConfigFile() {
#ifdef TC_BUILD_TREE
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path tree = fs::weakly_canonical(TC_BUILD_TREE, ec);
    // With the tree at /a/b, a program at /a/c/srv gives ../c/srv and uses the installed file,
    // while /a/b/srv gives srv and returns "".
    fs::path rel = ec ? fs::path() : fs::weakly_canonical(exe, ec).lexically_relative(tree);
    if (!ec && !rel.empty() && *rel.begin() != "..") return {};
  }
#endif
  return TC_SERVER_CONFIG_FILE;
}

std::variant<std::vector<std::string>, std::string> readConfigFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "cannot read the configuration file " + path;
  std::vector<std::string> args;
  std::set<std::string> seen;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string where = path + ":" + std::to_string(number) + ": ";
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first '=', so a value may contain more of them: "a = b=c" gives "a" and "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos) return where + "expected \"name = value\"";
    std::string name = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    // loadServerOptions looks for help, version and config in the real arguments only, so a file
    // cannot trigger them or name another file.
    if (name.empty() || name.front() == '-' || name == "help" || name == "h" || name == "config" || name == "version")
      return where + "\"" + name + "\" is not a setting";
    if (!seen.insert(name).second) return where + "\"" + name + "\" is set twice";
    std::vector<std::string> pair = {"--" + name, value};
    // Parsed alone so that an error belongs to this line; the result is dropped and only the pair
    // is kept for the joint parse.
    auto checked = parseCommandLine(pair);
    if (auto* problem = std::get_if<std::string>(&checked)) {
      if (problem->rfind("unknown option", 0) == 0) return where + "unknown setting \"" + name + "\"";
      // "option --threads needs ..." reads "--threads needs ..." after the file's name and line.
      if (problem->rfind("option ", 0) == 0) problem->erase(0, 7);
      return where + *problem;
    }
    args.insert(args.end(), pair.begin(), pair.end());
  }
  // The loop also ends on a read error, and bad() tells that from the end of the file, so a partly
  // read file is not taken as whole.
  if (in.bad()) return "cannot read the configuration file " + path;
  return args;
}

std::variant<ServerConfig, CliHelp, CliVersion, std::string> loadServerOptions(const std::vector<std::string>& args,
                                                                               const std::string& defaultFile) {
  std::vector<std::string> rest;
  std::string file;
  bool fileNamed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // Answered during the scan, before a file is opened, so a broken settings file cannot block
    // them.
    if (args[i] == "--help" || args[i] == "-h") return CliHelp{};
    if (args[i] == "--version") return CliVersion{};
    if (args[i] == "--config" || args[i].rfind("--config=", 0) == 0) {
      if (args[i] != "--config") {
        file = args[i].substr(9);
      } else if (i + 1 < args.size()) {
        file = args[++i];
      }
      if (file.empty()) return std::string("--config needs a file");
      fileNamed = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  std::error_code ec;
  // An absent default file is passed over silently, whereas one named by --config must open or
  // readConfigFile reports it.
  if (!fileNamed && !defaultFile.empty() && std::filesystem::exists(defaultFile, ec)) file = defaultFile;

  std::vector<std::string> all;
  if (!file.empty()) {
    auto fromFile = readConfigFile(file);
    if (auto* problem = std::get_if<std::string>(&fromFile)) return *problem;
    all = std::move(std::get<std::vector<std::string>>(fromFile));
  }
  all.insert(all.end(), rest.begin(), rest.end());
  auto parsed = parseCommandLine(all);
  if (auto* cfg = std::get_if<ServerConfig>(&parsed)) return std::move(*cfg);
  if (auto* problem = std::get_if<std::string>(&parsed)) return std::move(*problem);
  return CliHelp{};
}

}  // namespace tc::server
