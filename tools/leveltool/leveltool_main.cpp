// tumblecrate-leveltool: writes the designed levels and checks level files.
//   tumblecrate-leveltool check FILE...          problems of each file; exit 1 when any
//   tumblecrate-leveltool generate DIR [--fresh] writes levels 11-100 into DIR (beside its
//                                                tileset.json), keeping the moves and star
//                                                scores a file there already has unless --fresh
//   tumblecrate-leveltool format FILE...         rewrites hand-edited files in the tool's layout
//   tumblecrate-leveltool variety DIR            counts the outlines, blocker placements and
//                                                mirror images of levels 11-100 in DIR
//   tumblecrate-leveltool docs DIR PAGE          writes the levels page (docs/levels.md) from the
//                                                level files in DIR and the tutorial table
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "designs.h"
#include "level_check.h"
#include "level_docs.h"
#include "level_file.h"
#include "measure.h"
#include "specials_alone.h"
#include "tc/cli.h"
#include "tc/files.h"
#include "tc/log.h"
#include "variety.h"

using namespace leveltool;

namespace {

int check(const std::vector<std::string>& files) {
  int bad = 0;
  std::map<int, std::filesystem::path> campaign;
  int checked = 0;
  for (const std::string& f : files) {
    // The shared tileset and the tunables sit beside the levels; they are no level.
    const std::string name = std::filesystem::path(f).filename().string();
    if (name == "tileset.json" || name == "tunables.json") continue;
    ++checked;
    const std::string stem = std::filesystem::path(f).stem().string();
    if (!stem.empty() && stem.size() < 4 && std::all_of(stem.begin(), stem.end(), ::isdigit) &&
        std::stoi(stem) != StageLoader::kTestLevel)
      campaign[std::stoi(stem)] = f;
    CheckOptions options;
    options.specialsAlone = [](const std::filesystem::path& file, int level) {
      return balance::winsWithSpecialsAlone(
          balance::processSession({TC_SOURCE_RESOURCE_DIR, TC_GENERATED_RESOURCE_DIR}), file, level, 40);
    };
    auto problems = checkLevelFile(f, options);
    if (problems.empty()) continue;
    ++bad;
    for (const std::string& p : problems) std::printf("%s: %s\n", f.c_str(), p.c_str());
  }
  // Numbered files that start at level 1 are a campaign: what each first shows, and its pages.
  int across = 0;
  if (!campaign.empty() && campaign.begin()->first == 1) {
    auto problems = checkCampaign(campaign, campaign.begin()->second.parent_path() / "tunables.json");
    across = static_cast<int>(problems.size());
    for (const std::string& p : problems)
      std::printf("levels %d-%d: %s\n", campaign.begin()->first, campaign.rbegin()->first, p.c_str());
  }
  std::printf("%d level files checked, %d with problems%s\n", checked, bad,
              across ? (", " + std::to_string(across) + " across the levels").c_str() : "");
  return bad || across ? 1 : 0;
}

// Rewrites hand-edited level files in the layout the tool writes (one board row a line).
int format(const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    auto text = tc::readFile(f);
    auto doc = nlohmann::ordered_json::parse(text.value_or(""), nullptr, false);
    std::string error;
    if (!text || doc.is_discarded() || !writeLevel(f, doc, &error)) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), error.empty() ? "not a level file" : error.c_str());
      return 1;
    }
  }
  return 0;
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
  const auto takeFile = [&files](const std::string& f) {
    files.push_back(f);
    return std::string();
  };
  cli.command("check", "report the problems of each level file; status 1 when any has one")
      .operand("FILE", "a level file", takeFile, tc::cli::Count::OneOrMore);
  cli.command("format", "rewrite hand-edited level files in the tool's layout")
      .operand("FILE", "a level file", takeFile, tc::cli::Count::OneOrMore);
  std::string dir;
  bool fresh = false;
  tc::cli::Parser& gen = cli.command("generate", "write levels 11-100 into DIR, beside its tileset.json");
  gen.operand("DIR", "the levels folder", tc::cli::text(dir, "a folder"));
  gen.flag("fresh", "forget the moves and star scores the files there already have", fresh);
  cli.command("variety", "count the outlines, blocker placements and mirror images of levels 11-100 in DIR")
      .operand("DIR", "the levels folder", tc::cli::text(dir, "a folder"));
  std::string page;
  tc::cli::Parser& docs =
      cli.command("docs", "write the levels page from the level files in DIR and the tutorial table");
  docs.operand("DIR", "the levels folder", tc::cli::text(dir, "a folder"));
  docs.operand("PAGE", "the page to write", tc::cli::text(page, "a file"));
  if (auto exit = cli.run(argc, argv)) return *exit;
  tc::setLogThreshold(logLevel);
  const std::string& command = cli.chosenCommand();
  if (command == "check") return check(files);
  if (command == "format") return format(files);
  if (command == "docs") {
    if (!tc::writeFileAtomic(page, levelsPage(dir))) {
      std::fprintf(stderr, "%s: can not write\n", page.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "variety") {
    const Variety v = varietyOf(dir, kFirstDesigned, kLastDesigned);
    std::printf("levels %d-%d: %s\n", kFirstDesigned, kLastDesigned, v.summary().c_str());
    for (const std::string& r : v.repeats)
      std::printf("  blockers on the same cells of the same outline: %s\n", r.c_str());
    return 0;
  }
  return generate(dir, fresh);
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
