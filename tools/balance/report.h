#pragma once
// The balance table, its plots and the report page, and a small picture of every level.
#include <filesystem>
#include <string>
#include <vector>

#include "measure.h"

namespace balance {

struct ReportInput {
  std::vector<JobResult> results;  // every level x model measured
  int seeds = 0;
  double wallSeconds = 0;
  int workers = 1;
  double speedLevelRunsPerCpuSecond = 0;  // one level x all seeds x one model
  double gameSecondsPerCpuSecond = 0;
  std::filesystem::path levelsDir;
  std::filesystem::path tuneLog;  // tuning.csv of the last tuning, if any
};

bool writeBalanceCsv(const std::filesystem::path& file, const ReportInput& in);
bool writePlots(const std::filesystem::path& dir, const ReportInput& in);
bool writeReportPage(const std::filesystem::path& file, const ReportInput& in);
// One PNG per level under dir, drawn from the art in `artRoots` (first root holding a picture wins).
bool writePreviews(const std::filesystem::path& dir, const std::filesystem::path& levelsDir, int first, int last,
                   const std::vector<std::filesystem::path>& artRoots);

}  // namespace balance
