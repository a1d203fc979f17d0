/*
 * Turns a score into stars and, when there is player data, stores the record, may open the next
 * level and pays the coins those stars earn.
 */
#include "level_result.h"

#include "configuration.h"
#include "core_data.h"
#include "stage_level.h"
#include "stage_loader.h"
#include "tc/change.h"

int StarsForScore(int score, int star1, int star2, int star3) {
  return rules::StarsForScore(score, star1, star2, star3);
}

int SaveLevelResult(int stage, int score) {
  StageLoader* level = StageLoader::instance.get();
  const int star = level ? StarsForScore(score, level->score_Star_1, level->score_Star_2, level->score_Star_3) : 0;
  CoreData* data = CoreData::instance.get();
  if (!data) return star;
  // The record, the next level and the stars' coins reach the disk together.
  tc::Change change("level won");
  data->SaveLevelStatistics(stage, score, star);
  Configuration* cfg = Configuration::instance.get();
  const int maxLevel = cfg ? cfg->maxLevel : 100;
  // Only a win on the newest opened level opens another: with 7 opened, winning 7 opens 8, while
  // winning 3 changes nothing. The last level opens none.
  if (data->GetOpendedLevel() == stage && stage < maxLevel) data->SaveOpendedLevel(stage + 1);
  int bonus = 0;
  if (cfg) bonus = star == 1 ? cfg->bonus1Star : star == 2 ? cfg->bonus2Star : star == 3 ? cfg->bonus3Star : 0;
  if (bonus > 0) data->SavePlayerCoin(data->GetPlayerCoin() + bonus);
  return star;
}
