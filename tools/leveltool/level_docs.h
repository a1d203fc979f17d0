#pragma once
// docs/levels.md, written from the level files and the tutorial table, so the page can only
// say what the files hold and the pages teach.
#include <filesystem>
#include <string>

namespace leveltool {

// The page for levels 1..100 in `levelsDir`; an error line instead of a row for a file that
// does not load.
std::string levelsPage(const std::filesystem::path& levelsDir);

}  // namespace leveltool
