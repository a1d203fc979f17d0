/*
 * Loads a level through the game's StageLoader and turns each problem it finds into a sentence.
 * checkLevelFile is the entry. A refused file ends the work with that one problem; otherwise the
 * level is loaded again from the older layout and compared, its plain numbers are tested,
 * checkTargets weighs the targets against the board, and a last flood looks for cells no piece can
 * enter. Board answers the geometry questions for the last two steps. Problems are appended to one
 * vector in that order, so a single run reports them together.
 */
#include "level_check.h"

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>

#include "level_file.h"
#include "stage_loader.h"
#include "tc/files.h"

namespace leveltool {

namespace {

// Only the two checker shades hold a piece. A pass-through tile lets one fall by but keeps none,
// so holding and letting through are separate tests.
bool storesPiece(TILE_TYPE t) { return t == TILE_TYPE::LIGHT_TILE || t == TILE_TYPE::DARD_TILE; }
bool letsThrough(TILE_TYPE t) { return t != TILE_TYPE::NONE; }

// A view that holds a reference, so the level must outlive it. Cells are numbered row by row from
// the top, i * column + j, and the source, exit and reach lists all use that index.
struct Board {
  const StageLevel& s;
  TILE_TYPE tile(int i, int j) const {
    // Outside the board counts as a hole, so a flood stops at the bottom row and at the side
    // columns without range tests of its own.
    if (i < 0 || j < 0 || i >= s.row || j >= s.column) return TILE_TYPE::NONE;
    return s.tileLayerData[static_cast<size_t>(i * s.column + j)];
  }
  ITEM_TYPE item(int i, int j) const { return s.itemLayerData[static_cast<size_t>(i * s.column + j)]; }
  // New pieces enter a cell with nothing but cells pieces pass through above it.
  bool generates(int i, int j) const {
    if (!storesPiece(tile(i, j))) return false;
    // A cell in row 0 has nothing above it and generates at once. Lower down, one hole anywhere
    // above is enough to cut the cell off from new pieces.
    for (int r = i - 1; r >= 0; --r)
      if (!letsThrough(tile(r, j))) return false;
    return true;
  }
  // Cells a piece starting in `from` can fall into: straight down, or sliding down a diagonal.
  // A collectible (`straightFirst`) slides only where the cell below it lets nothing through: one
  // above a hole waits there until its diagonal neighbour empties, which a player can rarely make
  // happen, so that is not counted.
  std::vector<char> fallsFrom(const std::vector<int>& from, bool straightFirst = false) const {
    // A breadth-first flood, with the starting cells themselves counted as reached. Each step goes
    // one row down, so it ends at the bottom row at the latest.
    std::vector<char> seen(static_cast<size_t>(s.row * s.column), 0);
    std::deque<int> queue(from.begin(), from.end());
    for (int k : from) seen[static_cast<size_t>(k)] = 1;
    while (!queue.empty()) {
      int k = queue.front();
      queue.pop_front();
      const int i = k / s.column, j = k % s.column;
      const bool down = letsThrough(tile(i + 1, j));
      for (int dj : {0, -1, 1}) {
        // Keeps either the straight step or the two diagonals, not both: with an open cell below,
        // dj 0 passes and -1 and 1 are skipped; with a hole below it is the other way round.
        if (straightFirst && (dj == 0) != down) continue;
        const int ni = i + 1, nj = j + dj;
        if (!letsThrough(tile(ni, nj))) continue;
        const int nk = ni * s.column + nj;
        if (seen[static_cast<size_t>(nk)]) continue;
        // Marked when queued, not when taken out, so a cell that two upper neighbours lead to is
        // queued only once.
        seen[static_cast<size_t>(nk)] = 1;
        queue.push_back(nk);
      }
    }
    return seen;
  }
};

// Compares the listed fields one by one. A new StageLevel field that both layouts must agree on
// has to be added here, or a difference in it goes unreported.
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

// Row and column, both from 0: cell 22 on a board 9 wide is (2, 4).
std::string cellName(int k, int columns) {
  return "(" + std::to_string(k / columns) + ", " + std::to_string(k % columns) + ")";
}

// Adds up what the board holds, then tests each of the four target slots against those totals. A
// problem in one slot does not stop the others from being tested.
void checkTargets(const StageLoader& s, const Board& b, std::vector<std::string>& out) {
  int waffleLayers = 0, cages = 0, mineLayers = 0, legos = 0;
  const size_t cells = static_cast<size_t>(s.row * s.column);
  for (size_t k = 0; k < cells; ++k) {
    // Blockers over a hole or a pass-through tile are not counted as supply.
    if (!storesPiece(s.tileLayerData[k])) continue;
    waffleLayers += static_cast<int>(s.breakableLayerData[k]);
    cages += s.lockLayerData[k] == LOCK_TYPE::LOCK_1;
    ITEM_TYPE t = s.itemLayerData[k];
    // A mine supplies as many layers as it has, 1 for MINE_1_LAYER and 6 for MINE_6_LAYER. This
    // relies on the mine types being numbered in sequence.
    if (t >= ITEM_TYPE::MINE_1_LAYER && t <= ITEM_TYPE::MINE_6_LAYER)
      mineLayers += static_cast<int>(t) - static_cast<int>(ITEM_TYPE::MINE_1_LAYER) + 1;
    if (t >= ITEM_TYPE::ROCK_CANDY_RANDOM && t <= ITEM_TYPE::ROCK_CANDY_6) ++legos;
  }
  int set = 0;
  for (int slot = 1; slot <= 4; ++slot) {
    const TARGET_TYPE type = s.targetType(slot);
    const int amount = s.targetAmount(slot), colour = s.targetColor(slot);
    const std::string name = "target_" + std::to_string(slot);
    if (type == TARGET_TYPE::NONE) continue;
    ++set;
    if (amount <= 0) out.push_back(name + " asks for " + std::to_string(amount));
    switch (type) {
      case TARGET_TYPE::ITEM: {
        bool dealt = false;
        // Colours and weights are paired by position, and a colour with no weight or a weight of 0
        // is not dealt: with colours 1, 3 and weights 5, 0, a target for colour 3 is reported.
        for (size_t k = 0; k < s.usingColors.size(); ++k)
          dealt = dealt || (s.usingColors[k] == colour && k < s.itemWeight.size() && s.itemWeight[k] > 0);
        if (!dealt)
          out.push_back(name + " asks for pieces of colour " + std::to_string(colour) +
                        ", which the level never deals");
        break;
      }
      case TARGET_TYPE::WAFFLE:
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
        // Negative weights count as 0, so they can not cancel out a rocket that is enabled.
        for (int w : s.rockettoysWeight) weight += std::max(0, w);
        if (s.rocketToys.empty() || weight <= 0) out.push_back(name + " asks for rockets, but \"rocket\" enables none");
        if (s.maxRockettoys < 1) out.push_back(name + " asks for rockets, but \"rocket_max\" allows none on the board");
        if (s.rocketToysMarkers.empty())
          out.push_back(name + " asks for rockets, but \"rocket_maker\" names no column");
        for (int c : s.rocketToysMarkers)
          if (!storesPiece(b.tile(s.row - 1, c)))
            out.push_back("rocket column " + std::to_string(c) + " has no cell in the bottom row");
        break;
      }
      case TARGET_TYPE::COLLECTIBLE: {
        // Also guards the enum arithmetic below, which would give some other item type for a
        // number out of range.
        if (colour < 1 || colour > 20) {
          out.push_back(name + " asks for collectible " + std::to_string(colour) + "; they are numbered 1 to 20");
          break;
        }
        // Exits come from two lists: whole columns, which end in the bottom row, and single cells
        // given by index. A bad marker is reported and left out, and the good ones still serve.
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
        if (exits.empty()) {
          out.push_back(name + " asks for collectibles, but the board has no exit for them");
          break;
        }
        // Collectible 1 is COLLECTIBLE_1 itself and collectible 3 lies two after it, so the
        // collectible types must be numbered in sequence.
        const ITEM_TYPE kind = static_cast<ITEM_TYPE>(static_cast<int>(ITEM_TYPE::COLLECTIBLE_1) + colour - 1);
        std::vector<int> sources;
        int onBoard = 0;
        for (size_t k = 0; k < cells; ++k)
          if (s.itemLayerData[k] == kind && storesPiece(s.tileLayerData[k])) {
            sources.push_back(static_cast<int>(k));
            ++onBoard;
          }
        bool generated = false;
        // The topmost cell that new pieces can enter stands for the whole column; the flood finds
        // the cells below it.
        for (int c : s.collectibleGenerateMarkers)
          for (int i = 0; i < s.row; ++i)
            if (b.generates(i, c)) {
              sources.push_back(i * s.column + c);
              generated = true;
              break;
            }
        if (generated && s.collectibleMaxOnBoard < 1) generated = false;
        // The amount is compared with the pieces on the board only when no more can come in; a
        // working generator column counts as enough for any amount.
        if (onBoard < amount && !generated)
          out.push_back(name + " asks for " + std::to_string(amount) + " of collectible " + std::to_string(colour) +
                        "; the board holds " + std::to_string(onBoard) + " and none can come in");
        auto reach = b.fallsFrom(sources, true);
        bool reachable = false;
        for (int e : exits) reachable = reachable || reach[static_cast<size_t>(e)];
        // One exit within reach is enough. With no sources the supply test above has already
        // reported any positive amount, so nothing is added here.
        if (!sources.empty() && !reachable) out.push_back(name + ": no collectible can fall to an exit");
        break;
      }
      default:
        break;
    }
  }
  if (set == 0) out.push_back("the level has no target");
}

}  // namespace

std::vector<std::string> checkLevelFile(const std::filesystem::path& file) {
  std::vector<std::string> out;
  StageLoader loader;
  if (!loader.LoadLevelFile(file, 1)) {
    out.push_back("the game refuses it: " + loader.lastError());
    return out;
  }
  // Binds to the StageLevel part of the loader without copying it, so the loader must stay alive
  // and unchanged while s and b are in use.
  const StageLevel& s = loader;

  // The older editor layout must load the same board.
  auto text = tc::readFile(file);
  auto tilesetText = tc::readFile(file.parent_path() / "tileset.json");
  // A file that can not be read becomes empty text, and with exceptions turned off that parses to
  // a discarded value, so both failures end in the else branch below.
  auto doc = nlohmann::ordered_json::parse(text.value_or(""), nullptr, false);
  auto tileset = nlohmann::json::parse(tilesetText.value_or(""), nullptr, false);
  if (!doc.is_discarded() && !tileset.is_discarded()) {
    // The older layout is built and loaded in memory only; nothing is written beside the level.
    StageLoader old;
    if (!old.LoadLevelText(olderLayout(doc, tileset).dump(), file.string() + " (older layout)", nullptr))
      out.push_back("the older editor layout is refused: " + old.lastError());
    else if (!sameLevel(s, old))
      out.push_back("the older editor layout loads a different level");
  } else {
    out.push_back("the shared tileset beside the level can not be read");
  }

  if (s.moves < 1) out.push_back("\"moves\" is " + std::to_string(s.moves));
  // Strictly rising and above 0: scores of 100, 100, 300 are reported because the first two are
  // equal.
  if (!(0 < s.score_Star_1 && s.score_Star_1 < s.score_Star_2 && s.score_Star_2 < s.score_Star_3))
    out.push_back("the star scores must rise: " + std::to_string(s.score_Star_1) + ", " +
                  std::to_string(s.score_Star_2) + ", " + std::to_string(s.score_Star_3));
  if (s.targetlbl.empty()) out.push_back("\"target_lbl\" is empty");
  if (s.usingColors.size() < 2) out.push_back("the level deals fewer than two colours");

  Board b{s};
  checkTargets(loader, b, out);

  // Every cell must be refillable: a cell no falling piece reaches stays empty once cleared.
  std::vector<int> sources;
  for (int i = 0; i < s.row; ++i)
    for (int j = 0; j < s.column; ++j)
      if (b.generates(i, j)) sources.push_back(i * s.column + j);
  // Unlike the collectible search, this flood lets pieces slide diagonally even where the cell
  // below is open. A cell right under a hole can therefore still be filled from the row above, one
  // column to the side.
  auto reach = b.fallsFrom(sources);
  int playable = 0;
  for (int k = 0; k < s.row * s.column; ++k) {
    // Holes and pass-through tiles keep no piece, so they need no refill and do not count as
    // playable.
    if (!storesPiece(s.tileLayerData[static_cast<size_t>(k)])) continue;
    ++playable;
    if (!reach[static_cast<size_t>(k)])
      out.push_back("cell " + cellName(k, s.column) + " is unreachable: no piece can fall into it");
  }
  if (playable == 0) out.push_back("the board has no cell");
  return out;
}

}  // namespace leveltool
