#pragma once
// What a level file puts in front of the player, worked out from the file alone: the things
// it holds, how its board is fed, where collectibles can go. The checks, the level pages and
// the variety counts all read these facts, so they can not disagree about a level.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "item.h"
#include "stage_loader.h"

namespace leveltool {

// Something a level can show a player for the first time. The tutorial pages name the ones
// they teach; every other level may only show what an earlier level has shown.
enum class Feature {
  Waffle,        // waffle layers under pieces
  ThickWaffle,   // a waffle of two layers or more
  Crate,         // breakable crates, placed or brought in by the refill
  PassThrough,   // cells pieces fall through
  Cage,          // cages over pieces
  Mine,          // toy mines
  DeepMine,      // a toy mine of three layers or more
  Collectible,   // toys to bring to an exit
  InnerExit,     // an exit inside the board that a toy can reach
  PlacedBomb,    // a bomb or X breaker waiting on the board
  Lego,          // lego boxes
  Rocket,        // rocket toys
  Rainbow,       // the rainbow piece
  CagedWaffle,   // a cage over a waffle
  BreakerChain,  // two breakers placed so that one's blast sets off the other
  SideFeed,      // cells new pieces reach only by sliding down from the side, three steps or more
  SixColours,    // all six colours
};
const std::vector<Feature>& allFeatures();
std::string featureName(Feature f);  // "toy mines of three layers or more"

struct LevelFacts {
  int rows = 0, columns = 0, cells = 0;  // cells: those that hold pieces
  int colours = 0;
  int waffleCells = 0, waffleLayers = 0, maxWaffle = 0;
  int cages = 0, cagedWaffles = 0;
  int crates = 0;  // placed
  bool crateTarget = false;
  int passThrough = 0, holes = 0;
  int mines = 0, mineLayers = 0, maxMine = 0;
  int legos = 0;
  int rainbows = 0, bombs = 0, crosses = 0, lines = 0;  // placed
  bool collectibleTarget = false, rocketTarget = false;
  std::vector<int> exits;             // collectible exits, cell orders
  std::vector<int> unreachableExits;  // exits no collectible can reach from where toys start or come in
  std::vector<int> toyTraps;          // cells a toy can come to rest in for good, where no exit takes it
  int reachableInnerExits = 0;        // exits above the bottom row that a toy can reach
  bool collectibleReachesExit = false;
  int sideFeedDepth = 0;        // most diagonal slides a new piece makes to reach a cell
  std::vector<int> drainCells;  // cells that stay empty once cleared while the blockers stand
  std::vector<int> unfedCells;  // cells no falling piece can reach, whatever stands
  bool breakerChain = false;
  std::set<Feature> features;
};

LevelFacts factsOf(const StageLevel& s);

// Where toys starting in `sources` can go. A toy falls straight down, through cells pieces fall
// through, and past the blockers in its way once they go; and it slips down a diagonal into a
// cell fed from the side (one under a hole or a blocker), as any piece does. `cell(i, j)` draws
// the board: '#' a hole, '|' a cell pieces fall through, 'B' a cell a blocker holds at the
// start, '.' any other cell. `restsAt` lists the cells a toy can reach and never leave.
struct ToyPaths {
  std::vector<char> reach;
  std::vector<int> restsAt;
};
ToyPaths toyPaths(int rows, int columns, const std::function<char(int, int)>& cell, const std::vector<int>& sources);

// "(3, 1)"
std::string cellName(int order, int columns);

}  // namespace leveltool
