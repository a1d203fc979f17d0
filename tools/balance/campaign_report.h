#pragma once
// The campaign's part of the report: its tables (what the players reached day by day, the time
// to the last level, coins and boosters over time, where they stall), two CSV files and three
// plots.
#include <filesystem>
#include <string>
#include <vector>

#include "campaign.h"

namespace balance {

struct CampaignSummary {
  std::string section;         // the report page's section, in markdown
  double casualWorstRate = 0;  // the casual player's lowest wins per attempt on any level
  int casualWorstLevel = 0;
  double planningHours = 0;  // median play hours to the last level (-1 if one run did not get there)
};

// Writes campaign.csv, campaign_levels.csv and the plots into `dir`; `ok` turns false when a
// file can not be written.
CampaignSummary writeCampaignReport(const std::filesystem::path& dir, const std::vector<CampaignRun>& runs,
                                    const std::vector<Profile>& profiles, const CampaignOptions& options, bool& ok);

}  // namespace balance
