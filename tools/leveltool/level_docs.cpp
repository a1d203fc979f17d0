/*
 * Writes the Markdown page about the levels as one string. levelsPage loads the numbered files
 * once, keeps the facts, target labels or load errors by level, and works out from them where each
 * feature first shows. Those maps then feed the table of tutorial levels and the colour counts,
 * with boardWords putting a board into a phrase; the figures on variety are read from the
 * directory separately. The prose between the tables is fixed text and has to be kept in step by
 * hand.
 */
#include "level_docs.h"

#include <map>
#include <set>
#include <sstream>

#include "designs.h"
#include "level_check.h"
#include "level_facts.h"
#include "stage_loader.h"
#include "tutorial_pages.h"
#include "variety.h"

namespace leveltool {

namespace {

// A line break inside a page's text would end the Markdown table row, so it becomes a space.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// Both forms are passed in because the plural is not always an added s, and sometimes sits inside
// the phrase: 1 gives \"1 lego box\", 0 and 2 give \"lego boxes\".
std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What a level's board holds, in a few words.
std::string boardWords(const LevelFacts& f) {
  std::vector<std::string> parts;
  // Size and colours are always given; the parts after them appear only when the board has the
  // thing, so a plain board stays short.
  parts.push_back(std::to_string(f.columns) + " × " + std::to_string(f.rows) + ", " + std::to_string(f.colours) +
                  " colours");
  if (f.holes) parts.push_back(plural(f.holes, "hole", "holes"));
  if (f.passThrough) parts.push_back(plural(f.passThrough, "cell pieces fall through", "cells pieces fall through"));
  // The same threshold of 3 decides Feature::SideFeed in factsOf. The two must change together, or
  // the phrase and the \"new here\" column would contradict each other.
  if (f.sideFeedDepth >= 3) parts.push_back("fed from the side");
  auto layers = [](int most) {
    return most == 1 ? std::string(" (one layer)") : " (up to " + std::to_string(most) + " layers)";
  };
  if (f.waffleCells) parts.push_back(plural(f.waffleCells, "waffle", "waffles") + layers(f.maxWaffle));
  if (f.cages) parts.push_back(plural(f.cages, "cage", "cages"));
  // Reads on from the cages just before it, as in \"5 cages, 2 of them over waffles\", so it has
  // to stay directly behind them. factsOf counts a caged waffle only along with its cage, so that
  // part is there whenever this one is.
  if (f.cagedWaffles) parts.push_back(std::to_string(f.cagedWaffles) + " of them over waffles");
  if (f.crates) parts.push_back(plural(f.crates, "crate", "crates"));
  if (f.mines) parts.push_back(plural(f.mines, "mine", "mines") + layers(f.maxMine));
  if (f.legos) parts.push_back(plural(f.legos, "lego box", "lego boxes"));
  if (f.rainbows) parts.push_back(plural(f.rainbows, "rainbow piece", "rainbow pieces"));
  // Lines, bombs and crosses are added up as breakers; rainbow pieces have their own part above.
  const int breakers = f.lines + f.bombs + f.crosses;
  if (breakers) parts.push_back(plural(breakers, "breaker", "breakers") + " placed");
  if (f.collectibleTarget)
    parts.push_back(plural(static_cast<int>(f.exits.size()), "toy exit", "toy exits") +
                    (f.reachableInnerExits ? " (" + std::to_string(f.reachableInnerExits) + " inside the board)" : ""));
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? ", " : "") + parts[k];
  return out;
}

}  // namespace

std::string levelsPage(const std::filesystem::path& dir) {
  std::map<int, LevelFacts> facts;
  std::map<int, std::string> labels, errors;
  for (int level = 1; level <= kLastDesigned; ++level) {
    StageLoader loader;
    // A file that fails to load leaves an entry in errors and none in facts, so it takes no part
    // in the first showings or the colour counts.
    if (!loader.LoadLevelFile(dir / (std::to_string(level) + ".json"), level)) {
      errors[level] = loader.lastError();
      continue;
    }
    facts[level] = factsOf(loader);
    labels[level] = loader.targetlbl;
  }
  // Where each thing first shows.
  std::map<int, std::vector<Feature>> firsts;
  // Insertion succeeds only the first time a feature turns up. As facts is ordered by level, that
  // is the lowest level holding it, and the order of allFeatures() sets the order within a level.
  std::set<Feature> seen;
  for (const auto& [level, f] : facts)
    for (Feature x : allFeatures())
      if (f.features.count(x) && seen.insert(x).second) firsts[level].push_back(x);

  // Stores pointers into the tutorial table, which must therefore outlive this function's use of
  // them; pages() has to hand out a lasting table, not a temporary copy.
  std::map<int, std::vector<const HelpPage*>> pagesOf;
  for (const HelpPage& p : tutorial::pages()) pagesOf[p.level].push_back(&p);

  std::ostringstream s;
  s << "# The levels\n\n"
       "A hundred levels under `resources/Levels/` (`1.json` … `100.json`, plus the test level `999.json`), "
       "map-editor files that share `tileset.json`. Levels 1 to 10 were drawn by hand; 11 to 100 are written by "
       "`tumblecrate-leveltool generate` from the designs in `tools/leveltool/designs.cpp`, each drawn whole: its "
       "board, what lies on it, the targets beyond what its blockers bring and a line on what it asks of the player. "
       "Moves and star scores are set by the balancing bot (`tumblecrate-balance tune`), not guessed; the measured "
       "curve, both thinking players' tables and the campaign over simulated days are in "
       "[levels/README.md](levels/README.md).\n\n"
       "This page is written by `tumblecrate-leveltool docs resources/Levels docs/levels.md` from the level files "
       "and the tutorial table (`game/shell/tutorial_pages.cpp`); a test fails when it says anything else.\n\n"
       "## What each tutorial level brings in\n\n"
       "Each of these levels is the first to show the player what its pages teach (`tumblecrate-leveltool check` "
       "fails when a level shows something before its page, or a page teaches what its level can not show). "
       "\"New here\" is what the level's file is the first to hold.\n\n"
       "| level | its pages | new here | the level |\n|---|---|---|---|\n";
  for (int level = 1; level <= kLastDesigned; ++level) {
    // A level earns a row by having a page or by being the first to hold something; the rest are
    // left out to keep the table short.
    if (!pagesOf.count(level) && !firsts.count(level)) continue;
    if (errors.count(level)) {
      s << "| " << level << " | | | can not be read: " << errors[level] << " |\n";
      continue;
    }
    std::string pages;
    // Several pages share one table cell, parted by <br>, and pages shown on the map are marked
    // \"map: \".
    for (const HelpPage* p : pagesOf[level])
      pages += (pages.empty() ? "" : "<br>") + std::string(p->begin ? "map: " : "") + "\"" + oneLine(p->text) + "\"";
    std::string fresh;
    for (Feature x : firsts[level]) fresh += (fresh.empty() ? "" : ", ") + featureName(x);
    s << "| " << level << " | " << pages << " | " << (fresh.empty() ? "—" : fresh) << " | " << boardWords(facts[level])
      << "; " << labels[level] << " |\n";
  }
  // The level numbers in this paragraph are typed in, not taken from the tutorial table or the
  // tunables, so moving a booster means editing them here too.
  s << "\nThe in-level boosters arrive on the second pages of 7, 12, 15, 18 and 25 (the booster bar and the "
       "pages read one table); the pre-level boosters on the map pages of 10, 20 and 23 (`beginFiveMovesLevel`, "
       "`beginRainbowLevel`, `beginBombBreakerLevel` in `resources/Levels/tunables.json`).\n\n";

  // Colours by stretch of the game.
  s << "## Colours\n\n| levels | four colours | five | six |\n|---|---|---|---|\n";
  // Both ends of a stretch are included, and together the four cover 1 to 100 without overlap.
  for (auto [a, b] : std::vector<std::pair<int, int>>{{1, 10}, {11, 30}, {31, 60}, {61, 100}}) {
    // Indexed by number of colours. More than six are counted as six, which keeps the index within
    // the array; levels with fewer than four are counted but have no column, so a row can add up
    // to less than its stretch.
    int n[7] = {};
    for (int level = a; level <= b; ++level)
      if (facts.count(level)) ++n[std::min(6, facts[level].colours)];
    s << "| " << a << "-" << b << " | " << n[4] << " | " << n[5] << " | " << n[6] << " |\n";
  }
  s << "\n";

  const Variety v = varietyOf(dir, kFirstDesigned, kLastDesigned);
  // The bullets put the rules of level_check.cpp into words, with only the level range and the
  // variety summary filled in. A rule changed there needs its sentence changed here.
  s << "## How the levels after 10 are built\n\n"
    << "- **Each its own**: levels " << kFirstDesigned << "-" << kLastDesigned << ": " << v.summary()
    << ". An outline comes back at most with other blockers on other cells, and symmetry is a choice of the "
       "design, not the rule.\n"
       "- **A design intent each**: one line in its plan says what the level asks of the player (\"mines on the "
       "funnel's neck: open the neck first\"); the report in [levels/README.md](levels/README.md) shows it beside "
       "the level's measured figures.\n"
       "- **Blockers** bring a target asking for all of them; cages go over pieces only; no blocker may leave a "
       "cell the refill can not reach (`check` simulates the feed round them).\n"
       "- **Toys** come in only over columns whose every resting place is an exit, and `check` fails on an exit "
       "no toy can reach or a cell a toy can come to rest in for good.\n"
       "- **Special pieces placed on a board** never win it alone: `check` plays each such level tapping only "
       "them.\n"
       "- **Saw-tooth**: every fifth level is the hard one and the one after it a breather (the tuner's curve).\n\n";

  // The closing paragraph lists what check refuses, so a check added or dropped should be mirrored
  // in it.
  s << "## Tools\n\n```sh\n"
       "build/release/tools/leveltool/tumblecrate-leveltool check resources/Levels/*.json\n"
       "build/release/tools/leveltool/tumblecrate-leveltool generate resources/Levels   # keeps tuned moves and stars\n"
       "build/release/tools/leveltool/tumblecrate-leveltool variety resources/Levels    # outlines, placements, mirror "
       "images\n"
       "build/release/tools/leveltool/tumblecrate-leveltool docs resources/Levels docs/levels.md\n"
       "build/release/tools/balance/tumblecrate-balance tune --levels 11-100 --seeds 200\n"
       "make balance                                                                     # the report in docs/levels/\n"
       "```\n\n"
       "`check` refuses what the game's loader refuses (in both editor layouts), a target the board can not meet, "
       "star scores that do not rise, cells no falling piece can reach, a board that drains round its blockers, "
       "exits no toy can reach and cells where toys come to rest for good, a page's lesson the level can not show, "
       "and a level its placed special pieces win without a move; across the levels, anything shown before the "
       "level whose page brings it in, and map pages that disagree with the tunables.\n";
  return s.str();
}

}  // namespace leveltool
