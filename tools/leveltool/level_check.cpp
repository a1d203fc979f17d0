/*
 * Gathers plain sentences about whatever would keep a level from playing as its targets and pages
 * promise. checkLevelFile loads one level, takes its board facts once from factsOf, and hands them
 * to checkTargets before testing feed, drainage and tutorial pages itself. checkCampaign loads the
 * levels again in rising order to find where each feature first shows, then holds that against the
 * pages and the tunables. Findings pile up in one list instead of stopping the run; a single level
 * is given up early only when the loader refuses it. featureOf links a page's lesson to the
 * features factsOf reports.
 */
#include "level_check.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "level_facts.h"
#include "level_file.h"
#include "stage_loader.h"
#include "tc/files.h"
#include "tutorial_pages.h"

namespace leveltool {

namespace {

// Holes and pass-through tiles fail this test, so whatever the item, lock or waffle layers say
// there is not counted as part of the board.
bool storesPiece(TILE_TYPE t) { return t == TILE_TYPE::LIGHT_TILE || t == TILE_TYPE::DARD_TILE; }

struct Board {
  const StageLevel& s;
  // Answers NONE outside the board, so a marker column taken from the level file can be looked up
  // unchecked and simply turns out to hold no piece.
  TILE_TYPE tile(int i, int j) const {
    if (i < 0 || j < 0 || i >= s.row || j >= s.column) return TILE_TYPE::NONE;
    return s.tileLayerData[static_cast<size_t>(i * s.column + j)];
  }
  ITEM_TYPE item(int i, int j) const { return s.itemLayerData[static_cast<size_t>(i * s.column + j)]; }
};

// Compares field by field, so a difference in a field that is not listed here goes unnoticed. A
// field both editor layouts must agree on has to be added to this list.
bool sameLevel(const StageLevel& a, const StageLevel& b) {
  return a.row == b.row && a.column == b.column && a.moves == b.moves && a.tileLayerData == b.tileLayerData &&
         a.breakableLayerData == b.breakableLayerData && a.itemLayerData == b.itemLayerData &&
         a.lockLayerData == b.lockLayerData && a.usingColors == b.usingColors && a.itemWeight == b.itemWeight &&
         a.rocketToys == b.rocketToys && a.target1Type == b.target1Type && a.target2Type == b.target2Type &&
         a.target3Type == b.target3Type && a.target4Type == b.target4Type && a.target1Amount == b.target1Amount &&
         a.target2Amount == b.target2Amount && a.target3Amount == b.target3Amount &&
         a.target4Amount == b.target4Amount && a.score_Star_1 == b.score_Star_1 && a.score_Star_2 == b.score_Star_2 &&
         a.score_Star_3 == b.score_Star_3 && a.collectibleCollectColumnMarkers == b.collectibleCollectColumnMarkers &&
         a.collectibleCollectNodeMarkers == b.collectibleCollectNodeMarkers && a.targetlbl == b.targetlbl;
}

// First tallies what the board can supply, then measures the four target slots against those
// tallies. It asks whether a target can be met at all, not whether the moves suffice.
void checkTargets(const StageLoader& s, const Board& b, const LevelFacts& facts, std::vector<std::string>& out) {
  int waffleLayers = 0, cages = 0, mineLayers = 0, legos = 0;
  const size_t cells = static_cast<size_t>(s.row * s.column);
  for (size_t k = 0; k < cells; ++k) {
    if (!storesPiece(s.tileLayerData[k])) continue;
    // The layer value doubles as a count: a cell with waffle value 2 supplies two layers towards
    // the target.
    waffleLayers += static_cast<int>(s.breakableLayerData[k]);
    cages += s.lockLayerData[k] == LOCK_TYPE::LOCK_1;
    ITEM_TYPE t = s.itemLayerData[k];
    // A mine counts once per layer, worked out from its place in the enum: MINE_3_LAYER lies two
    // after MINE_1_LAYER, so 2 + 1 = 3. This holds only while the mine values stay consecutive.
    if (t >= ITEM_TYPE::MINE_1_LAYER && t <= ITEM_TYPE::MINE_6_LAYER)
      mineLayers += static_cast<int>(t) - static_cast<int>(ITEM_TYPE::MINE_1_LAYER) + 1;
    if (t >= ITEM_TYPE::ROCK_CANDY_RANDOM && t <= ITEM_TYPE::ROCK_CANDY_6) ++legos;
  }
  int set = 0;
  for (int slot = 1; slot <= 4; ++slot) {
    const TARGET_TYPE type = s.targetType(slot);
    const int amount = s.targetAmount(slot), colour = s.targetColor(slot);
    const std::string name = "target_" + std::to_string(slot);
    // Leaves before the amount is looked at, so an unused slot with amount 0 is no problem and
    // does not count as a target.
    if (type == TARGET_TYPE::NONE) continue;
    ++set;
    if (amount <= 0) out.push_back(name + " asks for " + std::to_string(amount));
    switch (type) {
      case TARGET_TYPE::ITEM: {
        // Colours and weights are paired by index. A colour is dealt only when its own weight
        // exists and is above zero; a weight list shorter than the colour list leaves the
        // remaining colours undealt.
        bool dealt = false;
        for (size_t k = 0; k < s.usingColors.size(); ++k)
          dealt = dealt || (s.usingColors[k] == colour && k < s.itemWeight.size() && s.itemWeight[k] > 0);
        if (!dealt)
          out.push_back(name + " asks for pieces of colour " + std::to_string(colour) +
                        ", which the level never deals");
        break;
      }
      case TARGET_TYPE::WAFFLE:
        // Asking for fewer than the board holds is fine; only a surplus is reported. With 12
        // layers on the board a target of 12 passes and 13 does not. Cages, mine layers and lego
        // boxes follow the same rule.
        if (amount > waffleLayers)
          out.push_back(name + " asks for " + std::to_string(amount) + " waffle layers; the board has " +
                        std::to_string(waffleLayers));
        break;
      case TARGET_TYPE::LOCK:
        if (amount > cages)
          out.push_back(name + " asks for " + std::to_string(amount) + " cages; the board has " +
                        std::to_string(cages));
        break;
      case TARGET_TYPE::TOYMINE:
        if (amount > mineLayers)
          out.push_back(name + " asks for " + std::to_string(amount) + " mine layers; the board has " +
                        std::to_string(mineLayers));
        break;
      case TARGET_TYPE::ROCK_CANDY:
        if (amount > legos)
          out.push_back(name + " asks for " + std::to_string(amount) + " lego boxes; the board has " +
                        std::to_string(legos));
        break;
      case TARGET_TYPE::ROCKET: {
        int weight = 0;
        // Negative weights count as zero, so they can not cancel a positive one: weights of -5 and
        // 3 give 3, and rockets are still enabled.
        for (int w : s.rockettoysWeight) weight += std::max(0, w);
        if (s.rocketToys.empty() || weight <= 0) out.push_back(name + " asks for rockets, but \"rocket\" enables none");
        if (s.maxRockettoys < 1) out.push_back(name + " asks for rockets, but \"rocket_max\" allows none on the board");
        if (s.rocketToysMarkers.empty())
          out.push_back(name + " asks for rockets, but \"rocket_maker\" names no column");
        // Each marked column is checked by itself, so one bad column is named even when the others
        // are usable.
        for (int c : s.rocketToysMarkers)
          if (!storesPiece(b.tile(s.row - 1, c)))
            out.push_back("rocket column " + std::to_string(c) + " has no cell in the bottom row");
        break;
      }
      case TARGET_TYPE::COLLECTIBLE: {
        // For this target the colour value is the toy's number. The range is settled first because
        // the number is turned into an ITEM_TYPE further down.
        if (colour < 1 || colour > 20) {
          out.push_back(name + " asks for collectible " + std::to_string(colour) + "; they are numbered 1 to 20");
          break;
        }
        // Exits are kept as row-major cell numbers, the form the cell markers already use. On a
        // board of 9 rows and 9 columns, exit column 4 becomes 8 * 9 + 4 = 76.
        std::vector<int> exits;
        for (int c : s.collectibleCollectColumnMarkers) {
          if (storesPiece(b.tile(s.row - 1, c)))
            exits.push_back((s.row - 1) * s.column + c);
          else
            out.push_back("collectible exit column " + std::to_string(c) + " has no cell in the bottom row");
        }
        for (int k : s.collectibleCollectNodeMarkers) {
          if (k >= 0 && k < s.row * s.column && storesPiece(s.tileLayerData[static_cast<size_t>(k)]))
            exits.push_back(k);
          else
            out.push_back("collectible exit cell " + std::to_string(k) + " is not a cell of the board");
        }
        // Without a usable exit the tests below have nothing to say, so this target ends here with
        // the bad markers already listed above.
        if (exits.empty()) {
          out.push_back(name + " asks for collectibles, but the board has no exit for them");
          break;
        }
        // Collectible 3 becomes COLLECTIBLE_1 + 3 - 1, which is COLLECTIBLE_3, provided the twenty
        // values are consecutive.
        const ITEM_TYPE kind = static_cast<ITEM_TYPE>(static_cast<int>(ITEM_TYPE::COLLECTIBLE_1) + colour - 1);
        int onBoard = 0;
        for (size_t k = 0; k < cells; ++k) onBoard += s.itemLayerData[k] == kind && storesPiece(s.tileLayerData[k]);
        // The refill brings toys into the top row of the marked columns only.
        bool comesIn = false;
        // A limit of zero toys on the board keeps the loop from running, so nothing can come in.
        // An empty marker list stands for every column, as it does in factsOf; the two must agree
        // or sources and supply would differ.
        for (int c = 0; c < s.column && s.collectibleMaxOnBoard > 0; ++c) {
          const auto& m = s.collectibleGenerateMarkers;
          if ((m.empty() || std::find(m.begin(), m.end(), c) != m.end()) && storesPiece(b.tile(0, c))) comesIn = true;
        }
        for (int c : s.collectibleGenerateMarkers)
          if (!storesPiece(b.tile(0, c)))
            out.push_back("collectible column " + std::to_string(c) +
                          " has no cell in the top row for toys to come in");
        // A shortfall matters only when the refill brings no toys. With 2 on the board and a
        // target of 5, one usable entry column is enough to pass.
        if (onBoard < amount && !comesIn)
          out.push_back(name + " asks for " + std::to_string(amount) + " of collectible " + std::to_string(colour) +
                        "; the board holds " + std::to_string(onBoard) + " and none can come in");
        // These facts come from the toy paths in factsOf, which follow all collectibles on the
        // board together, not just the kind this target names.
        if (!facts.collectibleReachesExit) out.push_back(name + ": no collectible can fall to an exit");
        for (int k : facts.toyTraps)
          out.push_back("a toy can come to rest at " + cellName(k, s.column) + ", where no exit takes it");
        for (int e : facts.unreachableExits)
          out.push_back("collectible exit " + cellName(e, s.column) +
                        ": no toy can reach it from where toys start or come in");
        break;
      }
      // The remaining types, crates (BREAKABLE) among them, are only asked for a positive amount.
      default:
        break;
    }
  }
  if (set == 0) out.push_back("the level has no target");
}

// The thing a tutorial page teaches, as the level file shows it; nothing for pages about what
// every board shows.
std::optional<Feature> featureOf(HelpLesson lesson) {
  // A lesson without a case falls to the default and is then skipped by both checks without a
  // word. A new lesson about something a level file can hold therefore needs its own case here.
  switch (lesson) {
    case HelpLesson::WAFFLE:
      return Feature::Waffle;
    case HelpLesson::THICK_WAFFLE:
      return Feature::ThickWaffle;
    case HelpLesson::CRATE:
      return Feature::Crate;
    case HelpLesson::PASS_THROUGH:
      return Feature::PassThrough;
    case HelpLesson::CAGE:
      return Feature::Cage;
    case HelpLesson::MINE:
      return Feature::Mine;
    case HelpLesson::DEEP_MINE:
      return Feature::DeepMine;
    case HelpLesson::COLLECTIBLE:
      return Feature::Collectible;
    case HelpLesson::INNER_EXIT:
      return Feature::InnerExit;
    case HelpLesson::PLACED_BOMB:
      return Feature::PlacedBomb;
    case HelpLesson::LEGO:
      return Feature::Lego;
    case HelpLesson::ROCKET:
      return Feature::Rocket;
    case HelpLesson::RAINBOW:
      return Feature::Rainbow;
    case HelpLesson::CAGED_WAFFLE:
      return Feature::CagedWaffle;
    case HelpLesson::BREAKER_CHAIN:
      return Feature::BreakerChain;
    case HelpLesson::SIDE_FEED:
      return Feature::SideFeed;
    case HelpLesson::SIX_COLOURS:
      return Feature::SixColours;
    default:
      return std::nullopt;
  }
}

// "72.json" is level 72; other names are no level of the campaign.
int levelOfName(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  // The empty test is needed because all_of is true for an empty range, and the limit of four
  // digits keeps stoi within int. Zero means no level number.
  if (stem.empty() || stem.size() > 4 || !std::all_of(stem.begin(), stem.end(), ::isdigit)) return 0;
  return std::stoi(stem);
}

}  // namespace

// Opens the file-local mapping to other files, so they judge pages by the same table as the checks
// here.
std::optional<Feature> pageFeature(const HelpPage& page) { return featureOf(page.lesson); }

// A level given in the options wins over the file name. The order matters at the start: everything
// after the load reads the loaded level, so a refused file returns with that one sentence.
std::vector<std::string> checkLevelFile(const std::filesystem::path& file, const CheckOptions& options) {
  std::vector<std::string> out;
  StageLoader loader;
  const int level = options.level > 0 ? options.level : levelOfName(file);
  // A file without a level number is loaded as level 1, while level itself stays 0, which leaves
  // the tutorial page check out.
  if (!loader.LoadLevelFile(file, level > 0 ? level : 1)) {
    out.push_back("the game refuses it: " + loader.lastError());
    return out;
  }
  const StageLevel& s = loader;

  // The older editor layout must load the same board.
  auto text = tc::readFile(file);
  auto tilesetText = tc::readFile(file.parent_path() / "tileset.json");
  // With exceptions turned off, parse returns a discarded value for text that is not JSON, so a
  // bad file ends in the else branch below instead of throwing.
  auto doc = nlohmann::ordered_json::parse(text.value_or(""), nullptr, false);
  auto tileset = nlohmann::json::parse(tilesetText.value_or(""), nullptr, false);
  if (!doc.is_discarded() && !tileset.is_discarded()) {
    StageLoader old;
    // The level is rewritten in the older layout, loaded from memory and compared with the first
    // load, so refusal and silent difference are told apart.
    if (!old.LoadLevelText(olderLayout(doc, tileset).dump(), file.string() + " (older layout)", nullptr))
      out.push_back("the older editor layout is refused: " + old.lastError());
    else if (!sameLevel(s, old))
      out.push_back("the older editor layout loads a different level");
  } else {
    out.push_back("the shared tileset beside the level can not be read");
  }

  if (s.moves < 1) out.push_back("\"moves\" is " + std::to_string(s.moves));
  // Each comparison is strict: 1000, 2000, 3000 passes, while 1000, 1000, 3000 or a first score of
  // 0 is reported.
  if (!(0 < s.score_Star_1 && s.score_Star_1 < s.score_Star_2 && s.score_Star_2 < s.score_Star_3))
    out.push_back("the star scores must rise: " + std::to_string(s.score_Star_1) + ", " +
                  std::to_string(s.score_Star_2) + ", " + std::to_string(s.score_Star_3));
  if (s.targetlbl.empty()) out.push_back("\"target_lbl\" is empty");
  if (s.usingColors.size() < 2) out.push_back("the level deals fewer than two colours");

  const LevelFacts facts = factsOf(s);
  Board b{s};
  checkTargets(loader, b, facts, out);

  // Every cell must be refillable: a cell no falling piece reaches stays empty once cleared ...
  for (int k : facts.unfedCells)
    out.push_back("cell " + cellName(k, s.column) + " is unreachable: no piece can fall into it");
  // Needs its own test, since a board without cells has no unfed cell to report either.
  if (facts.cells == 0) out.push_back("the board has no cell");
  // ... and the blockers the level starts with must leave a way round them, or the board drains
  // and the level is lost with moves in hand.
  if (!facts.drainCells.empty()) {
    std::string where;
    for (size_t k = 0; k < facts.drainCells.size() && k < 6; ++k)
      where += (k ? ", " : "") + cellName(facts.drainCells[k], s.column);
    if (facts.drainCells.size() > 6) where += " and " + std::to_string(facts.drainCells.size() - 6) + " more";
    out.push_back("the board can drain: " + std::to_string(facts.drainCells.size()) +
                  " cells stay empty once cleared while the blockers above and beside them stand (" + where + ")");
  }

  // What the level's pages teach must be on its board.
  if (level > 0)
    for (const HelpPage& page : tutorial::pages()) {
      // Pages marked begin belong to the map, not the board; checkCampaign compares them with the
      // tunables.
      if (page.level != level || page.begin) continue;
      auto feature = featureOf(page.lesson);
      if (feature && !facts.features.count(*feature))
        out.push_back("page \"" + tutorial::pageName(page.level, page.step) + "\" teaches " + featureName(*feature) +
                      ", which the level can not show");
    }

  // The play-through runs only when the level starts with a special piece and the caller supplied
  // a way to play. Its sentence means the level was won without a move.
  if (options.specialsAlone && facts.rainbows + facts.bombs + facts.crosses + facts.lines > 0)
    if (auto won = options.specialsAlone(file, level > 0 ? level : 1)) out.push_back(*won);
  return out;
}

std::vector<std::string> checkCampaign(const std::map<int, std::filesystem::path>& levels,
                                       const std::filesystem::path& tunables) {
  std::vector<std::string> out;
  std::map<Feature, int> first;
  for (const auto& [level, file] : levels) {
    StageLoader loader;
    if (!loader.LoadLevelFile(file, level)) continue;  // checkLevelFile says why
    // emplace leaves an existing entry alone, and the map hands out levels in rising order, so
    // each feature keeps the lowest level that holds it.
    for (Feature f : factsOf(loader).features) first.emplace(f, level);
  }
  // Each thing first shows on the level whose page brings it in, and on no earlier one.
  for (const HelpPage& page : tutorial::pages()) {
    auto feature = featureOf(page.lesson);
    if (!feature || page.begin || page.level < levels.begin()->first || page.level > levels.rbegin()->first) continue;
    auto it = first.find(*feature);
    // Catches a feature that shows too early: taught on level 15 but already on the board of 12.
    // One that first shows later than its page is left to the next loop.
    if (it != first.end() && it->second < page.level)
      out.push_back("level " + std::to_string(it->second) + " shows " + featureName(*feature) + " before level " +
                    std::to_string(page.level) + ", whose page brings it in");
  }
  // Goes the other way, from the feature to its page. Features no page teaches are passed over;
  // for the others, any page on the level of first showing will do. An empty optional never equals
  // f, so pages without a feature do not match.
  for (Feature f : allFeatures()) {
    auto it = first.find(f);
    if (it == first.end()) continue;
    bool taught = false;
    for (const HelpPage& page : tutorial::pages()) taught = taught || featureOf(page.lesson) == f;
    if (!taught) continue;
    bool here = false;
    for (const HelpPage& page : tutorial::pages())
      here = here || (page.level == it->second && featureOf(page.lesson) == f);
    if (!here)
      out.push_back("level " + std::to_string(it->second) + " is the first to show " + featureName(f) +
                    " but has no page about it");
  }
  // The map pages speak of the pre-level booster the game offers from their level on.
  auto text = tc::readFile(tunables);
  auto doc = nlohmann::json::parse(text.value_or(""), nullptr, false);
  // The object test matters as much as the parse, because value() throws on JSON that is not an
  // object. What was found so far is still returned.
  if (doc.is_discarded() || !doc.is_object()) {
    out.push_back(tunables.string() + ": can not read the tunables");
    return out;
  }
  for (const HelpPage& page : tutorial::pages()) {
    if (!page.begin) continue;
    const char* key = page.lesson == HelpLesson::BEGIN_FIVE_MOVES ? "beginFiveMovesLevel"
                      : page.lesson == HelpLesson::BEGIN_RAINBOW  ? "beginRainbowLevel"
                      : page.lesson == HelpLesson::BEGIN_BOMB     ? "beginBombBreakerLevel"
                                                                  : nullptr;
    if (!key) continue;
    // A missing key reads as 0, so it is reported as a mismatch with the page's level.
    const int unlock = doc.value(key, 0);
    if (unlock != page.level)
      out.push_back("page \"" + tutorial::pageName(page.level, page.step, true) + "\" offers a booster that " + key +
                    " unlocks on level " + std::to_string(unlock));
  }
  return out;
}

}  // namespace leveltool
