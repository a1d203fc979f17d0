#pragma once
// One level as its file lays it out: the board's layers, the level's colours and weights, its
// moves, targets and star scores, and where collectibles and rocket toys come and go. Plain
// data, filled by the level loader and read by the rules.
#include <map>
#include <string>
#include <vector>

#include "board_types.h"

struct StageLevel {
  int Stage = 0;
  int column = 0;
  int row = 0;
  int moves = 0;
  std::vector<TILE_TYPE> tileLayerData;
  std::vector<WAFFLE_TYPE> breakableLayerData;
  std::vector<ITEM_TYPE> itemLayerData;
  std::vector<LOCK_TYPE> lockLayerData;
  std::map<std::string, std::string> names;  // tile id text -> tile name, shared by every level
  std::vector<ITEM_TYPE> usingItems;
  std::vector<int> usingColors;
  std::vector<int> itemWeight;
  std::vector<ITEM_TYPE> rocketToys;
  std::vector<int> rockettoysWeight;
  std::vector<int> rocketToysMarkers;
  int maxRockettoys = 0;
  TARGET_TYPE target1Type = TARGET_TYPE::NONE, target2Type = TARGET_TYPE::NONE, target3Type = TARGET_TYPE::NONE,
              target4Type = TARGET_TYPE::NONE;
  int target1Amount = 0, target2Amount = 0, target3Amount = 0, target4Amount = 0;
  int target1Color = 0, target2Color = 0, target3Color = 0, target4Color = 0;
  int score_Star_1 = 0, score_Star_2 = 0, score_Star_3 = 0;
  std::string targetlbl;
  std::vector<int> collectibleCollectColumnMarkers;
  std::vector<int> collectibleCollectNodeMarkers;
  std::vector<int> collectibleGenerateMarkers;
  int collectibleMaxOnBoard = 0;
  int marshmallowMoreThanTarget = 0;
  int doll = 0;

  // Target slot 1..4; NONE and 0 outside.
  TARGET_TYPE targetType(int slot) const;
  int targetAmount(int slot) const;
  int targetColor(int slot) const;
};

namespace rules {

class Random;

// Stars earned by a score against the three star scores.
int StarsForScore(int score, int star1, int star2, int star3);

// The level's weighted plain piece (NONE when it enables no colour with a positive weight); its
// colour number; a weighted rocket toy. One draw over the sum of the weights.
ITEM_TYPE RandomItems(const StageLevel& level, Random& random);
int RandomColor(const StageLevel& level, Random& random);
ITEM_TYPE RandomRockets(const StageLevel& level, Random& random);

}  // namespace rules
