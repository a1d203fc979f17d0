#pragma once
// The balance table, its plots and the report page, and a small picture of every level.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "measure.h"

namespace balance {

struct ReportInput {
  std::vector<JobResult> results;  // every level x model measured
  int seeds = 0;
  std::filesystem::path levelsDir;
  std::filesystem::path tuneLog;       // tuning.csv of the last tuning, if any
  std::string variety;                 // the level tool's variety counts, one line
  std::map<int, std::string> intents;  // each designed level's intent
  std::string campaign;                // the campaign's section of the page
};

// The balance table as text, one row a level; the file holds exactly this.
std::string balanceCsv(const ReportInput& in);
bool writeBalanceCsv(const std::filesystem::path& file, const ReportInput& in);
bool writePlots(const std::filesystem::path& dir, const ReportInput& in);
bool writeReportPage(const std::filesystem::path& file, const ReportInput& in);
// One PNG per level under dir, drawn from the art in `artRoots` (first root holding a picture wins).
bool writePreviews(const std::filesystem::path& dir, const std::filesystem::path& levelsDir, int first, int last,
                   const std::vector<std::filesystem::path>& artRoots);

}  // namespace balance
