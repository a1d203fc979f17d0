// tumblecrate-leveltool: writes the designed levels and checks level files.
//   tumblecrate-leveltool check FILE...          problems of each file; exit 1 when any
//   tumblecrate-leveltool generate DIR [--fresh] writes levels 11-100 into DIR (beside its
//                                                tileset.json), keeping the moves and star
//                                                scores a file there already has unless --fresh
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "designs.h"
#include "level_check.h"
#include "level_file.h"
#include "tc/cli.h"
#include "tc/files.h"
#include "tc/log.h"

using namespace leveltool;

namespace {

int check(const std::vector<std::string>& files) {
  int bad = 0;
  for (const std::string& f : files) {
    auto problems = checkLevelFile(f);
    if (problems.empty()) continue;
    ++bad;
    for (const std::string& p : problems) std::printf("%s: %s\n", f.c_str(), p.c_str());
  }
  std::printf("%zu level files checked, %d with problems\n", files.size(), bad);
  return bad ? 1 : 0;
}

int generate(const std::filesystem::path& dir, bool fresh) {
  std::string error;
  auto tiles = Tileset::load(dir / "tileset.json", &error);
  if (!tiles) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int written = 0;
  for (int level = kFirstDesigned; level <= kLastDesigned; ++level) {
    auto design = designLevel(level);
    if (!design) continue;
    const auto file = dir / (std::to_string(level) + ".json");
    // Keep what the balancing bot tuned.
    if (!fresh)
      if (auto old = tc::readFile(file)) {
        auto doc = nlohmann::json::parse(*old, nullptr, false);
        if (!doc.is_discarded() && doc.contains("properties") && doc["properties"].is_array())
          for (auto& p : doc["properties"]) {
            const std::string name = p.value("name", "");
            if (name == "moves" || name.rfind("score_star_", 0) == 0) design->set(name, p["value"]);
          }
      }
    auto level_json = mapJson(*design, *tiles, &error);
    if (!level_json || !writeLevel(file, *level_json, &error)) {
      std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("%d levels written to %s\n", written, dir.c_str());
  return 0;
}

}  // namespace

static int run(int argc, char** argv) {
  tc::cli::Parser cli("tumblecrate-leveltool", "Writes the designed levels and checks level files.");
  tc::LogLevel logLevel = tc::LogLevel::Warning;
  tc::addLogOptions(cli, logLevel);
  std::vector<std::string> files;
  cli.command("check", "report the problems of each level file; status 1 when any has one")
      .operand(
          "FILE", "a level file",
          [&files](const std::string& f) {
            files.push_back(f);
            return std::string();
          },
          tc::cli::Count::OneOrMore);
  std::string dir;
  bool fresh = false;
  tc::cli::Parser& gen = cli.command("generate", "write levels 11-100 into DIR, beside its tileset.json");
  gen.operand("DIR", "the levels folder", tc::cli::text(dir, "a folder"));
  gen.flag("fresh", "forget the moves and star scores the files there already have", fresh);
  if (auto exit = cli.run(argc, argv)) return *exit;
  tc::setLogThreshold(logLevel);
  return cli.chosenCommand() == "check" ? check(files) : generate(dir, fresh);
}

int main(int argc, char** argv) {
  // A tool run from the build: anything unexpected ends it with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 1;
  }
}
