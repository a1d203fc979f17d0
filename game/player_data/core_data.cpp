/*
 * Holds the player's progress in memory and mirrors it to one file, an ordered JSON text inside a
 * string envelope. At start-up awake lets the first instance read the file through Load; from then
 * on a setter changes its field and calls Save, which hands this object to tc::saveStore. The
 * bytes to write come from currentContent, and the outcome returns through contentWritten into
 * unsaved_, which the pause and quit hooks look at to try again. Load must come before the first
 * setter, since a save writes out whatever the fields hold.
 */
#include "core_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>

#include "data_keys.h"
#include "string_envelope.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/single_instance.h"

tc::Ref<CoreData> CoreData::instance;

namespace {

using ordered_json = nlohmann::ordered_json;

// A value is read as text and parsed as a 32-bit decimal integer, so 7 and "7" both read
// as 7, while 7.5, true or "seven" do not.
std::optional<int> readInt(const ordered_json& v) {
  // An integer goes through its own text too, so one range check serves both forms and a number
  // too big for int is refused instead of wrapped.
  std::string text;
  if (v.is_number_integer())
    text = v.dump();
  else if (v.is_string())
    text = v.get<std::string>();
  else
    return std::nullopt;
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // std::from_chars takes neither leading spaces nor a plus sign, so both are stepped over by
  // hand: " +7 " is narrowed to "7".
  if (b < e && text[b] == '+') ++b;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
  // The end check refuses text with something left over: "7.5" stops at the dot. "3000000000" fits
  // the long long but not an int, so it is refused as well.
  if (b == e || ec != std::errc() || end != text.data() + e || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

}  // namespace

void CoreData::awake() {
  // Load can write the file itself, so a second copy has to turn back before reaching it.
  if (!tc::claimSingleInstance(this, instance)) {
    inert_ = true;
    return;
  }
  Load();
}

CoreData::~CoreData() { leavingStore(); }

void CoreData::onDestroy() {
  // A later copy is destroyed while the first one still serves, so the shared pointer is cleared
  // only by the object it points to.
  if (instance.get() == this) instance.reset();
}

std::filesystem::path CoreData::DataPath() const {
  const auto& dir = engine().dataDir();
  if (dir.empty()) return {};
  return dir / DataKeys::game_data;
}

// Load runs this first, so a key the file lacks ends up at its default and not at a value left
// from before. The last known level is not touched.
void CoreData::resetToDefaults() {
  playerCoin = 0;
  openedLevel = 1;
  singleBreaker = rowBreaker = columnBreaker = rainbowBreaker = ovenBreaker = 0;
  beginFiveMoves = beginRainbow = beginBombBreaker = 0;
  levelStatistics.clear();
}

void CoreData::Load() {
  resetToDefaults();
  saveBlocked_ = false;
  auto path = DataPath();
  if (path.empty()) return;
  const tc::DataFile file = tc::readDataFile(path);
  // Only a file that is not there means a new player. One that exists but can't be used takes the
  // damaged path below, where it is put aside before defaults are written.
  if (file.state == tc::DataFile::State::Missing) {
    Save();  // a new player
    return;
  }

  // Every problem is collected; each value that reads well is kept, the rest take their
  // defaults. A file that cannot be opened as a whole gives nothing to keep.
  std::vector<std::string> problems;
  std::optional<ordered_json> doc;
  if (file.state == tc::DataFile::State::Unusable) {
    problems.push_back(file.why);
  } else {
    std::string why;
    auto text = progression::unwrapString(file.bytes, &why);
    if (!text) {
      problems.push_back("broken envelope: " + why);
    } else {
      std::string notJson;
      doc = tc::parseJson<ordered_json>(*text, &notJson);
      if (doc->is_discarded() || !doc->is_object()) {
        problems.push_back(doc->is_discarded() ? "the content is " + notJson : "the content is not a JSON object");
        // From here on a set doc means a JSON object was read; the field loop and the wording of
        // the log message rely on that.
        doc.reset();
      }
    }
  }

  if (doc) {
    const std::pair<const char*, int*> fields[] = {
        {DataKeys::player_coin, &playerCoin},       {DataKeys::opened_level, &openedLevel},
        {DataKeys::single_breaker, &singleBreaker}, {DataKeys::row_breaker, &rowBreaker},
        {DataKeys::column_breaker, &columnBreaker}, {DataKeys::rainbow_breaker, &rainbowBreaker},
        {DataKeys::oven_breaker, &ovenBreaker},     {DataKeys::begin_five_moves, &beginFiveMoves},
        {DataKeys::begin_rainbow, &beginRainbow},   {DataKeys::begin_bomb_breaker, &beginBombBreaker},
    };
    for (auto& [key, field] : fields) {
      auto it = doc->find(key);
      if (it == doc->end()) {
        problems.push_back(std::string("missing \"") + key + "\"");
      } else if (auto v = readInt(*it)) {
        *field = *v;
      } else {
        problems.push_back(std::string("\"") + key + "\" is not an integer: " + it->dump());
      }
    }
    auto stats = doc->find(DataKeys::level_statistics);
    if (stats == doc->end()) {
      problems.push_back(std::string("missing \"") + DataKeys::level_statistics + "\"");
    } else if (!stats->is_array()) {
      problems.push_back(std::string("\"") + DataKeys::level_statistics + "\" is not a list");
    } else {
      size_t index = 0;
      for (auto& rec : *stats) {
        std::optional<int> n, s, st;
        if (rec.is_object()) {
          if (auto f = rec.find(DataKeys::level_number); f != rec.end()) n = readInt(*f);
          if (auto f = rec.find(DataKeys::level_score); f != rec.end()) s = readInt(*f);
          if (auto f = rec.find(DataKeys::level_star); f != rec.end()) st = readInt(*f);
        }
        // A record is kept whole or dropped whole: one with a number and a score but no star is
        // reported, and its neighbours still load. The index counts dropped records too, so it
        // gives the place in the file's list, from 0.
        if (n && s && st)
          levelStatistics.push_back({*n, *s, *st});
        else
          problems.push_back("level record " + std::to_string(index) + " is unreadable: " + rec.dump());
        ++index;
      }
    }
  }
  // A stored 0 is corrected in memory without counting as damage, so the file keeps it until the
  // next save.
  if (openedLevel <= 0) openedLevel = 1;
  if (problems.empty()) return;

  // Never lose the damaged file: it goes aside under a new name before anything is written.
  auto aside = tc::keepAside(path);
  std::string what = doc ? "the values that could be read (defaults for the rest)" : "the values of a new player";
  if (!aside) {
    // From now on Save refuses to write, and progress lives in memory only, until another Load
    // clears the flag.
    saveBlocked_ = true;
    tc::logError("Player data file " + path.string() + " is damaged (" + joined(problems) +
                 ") and can not be moved aside; it is left as it is and not written this run; going on with " + what);
    return;
  }
  tc::logError("Player data file " + path.string() + " is damaged (" + joined(problems) + "); kept as " +
               aside->string() + "; going on with " + what);
  // The damaged file has left its place. Without this write, a run ending before the next save
  // would leave no file, and the next start would take the player for a new one.
  Save();
}

std::string CoreData::DataText() const {
  ordered_json j;
  // ordered_json keeps keys in the order they are first assigned, so the order of these lines is
  // the order in the file.
  j[DataKeys::player_coin] = playerCoin;
  // Save corrects the level as well, but this method is const and can be called without it, so the
  // text applies the same lower bound itself.
  j[DataKeys::opened_level] = openedLevel <= 0 ? 1 : openedLevel;
  j[DataKeys::single_breaker] = singleBreaker;
  j[DataKeys::row_breaker] = rowBreaker;
  j[DataKeys::column_breaker] = columnBreaker;
  j[DataKeys::rainbow_breaker] = rainbowBreaker;
  j[DataKeys::oven_breaker] = ovenBreaker;
  j[DataKeys::begin_five_moves] = beginFiveMoves;
  j[DataKeys::begin_rainbow] = beginRainbow;
  j[DataKeys::begin_bomb_breaker] = beginBombBreaker;
  auto stats = ordered_json::array();
  for (auto& r : levelStatistics) {
    ordered_json rec;
    rec[DataKeys::level_number] = r.level_number;
    rec[DataKeys::level_score] = r.level_score;
    rec[DataKeys::level_star] = r.level_star;
    stats.push_back(std::move(rec));
  }
  j[DataKeys::level_statistics] = std::move(stats);
  return j.dump();
}

bool CoreData::Save() {
  if (openedLevel <= 0) openedLevel = 1;
  auto path = DataPath();
  // With no data directory there is nothing to write, and that counts as success.
  if (path.empty()) return true;
  if (saveBlocked_) {
    tc::logError("Player data not saved: " + path.string() + " is damaged and could not be moved aside");
    return false;
  }
  return tc::saveStore(*this);
}

tc::FileContent CoreData::currentContent() const { return {DataPath(), progression::wrapString(DataText()), 0644}; }

void CoreData::onApplicationPause(bool paused) {
  // unsaved_ limits this to a write that failed earlier. The inert_ test keeps a copy that never
  // loaded from putting its defaults over the real file.
  if (paused && unsaved_ && !inert_) Save();
}

void CoreData::onApplicationQuit() {
  if (unsaved_ && !inert_) Save();
}

// The argument is the new total, not an amount to add, and the same holds for the booster setters
// below. Save's result is dropped here; a failed write is remembered in unsaved_.
void CoreData::SavePlayerCoin(int coin) {
  playerCoin = coin;
  Save();
}
void CoreData::SaveOpendedLevel(int level) {
  // With 50 levels known, a request for 51 stores 50; while the last level is unknown the number
  // is taken as given. The value is replaced, not raised, so a lower number closes levels again.
  openedLevel = lastLevel_ > 0 ? std::min(level, lastLevel_) : level;
  Save();
}

void CoreData::SetLastLevel(int level) {
  lastLevel_ = std::max(level, 0);
  if (lastLevel_ == 0) return;
  // Won levels are stepped over from the opened one. If level 50 was opened and won and the game
  // now has 60, the loop moves to 51 and stops there, as 51 has no record. A save at 70 is cut to
  // 60 and the loop doesn't run.
  int opened = std::min(openedLevel, lastLevel_);
  while (opened < lastLevel_ && findRecord(opened)) ++opened;
  // Nothing is logged or written when the opened level already fits.
  if (opened == openedLevel) return;
  tc::logLine("Player data: opened level " + std::to_string(openedLevel) + " becomes " + std::to_string(opened) +
              " (the game has " + std::to_string(lastLevel_) + " levels)");
  openedLevel = opened;
  Save();
}
void CoreData::SaveSingleBreaker(int number) {
  singleBreaker = number;
  Save();
}
void CoreData::SaveRowBreaker(int number) {
  rowBreaker = number;
  Save();
}
void CoreData::SaveColumnBreaker(int number) {
  columnBreaker = number;
  Save();
}
void CoreData::SaveRainbowBreaker(int number) {
  rainbowBreaker = number;
  Save();
}
void CoreData::SaveOvenBreaker(int number) {
  ovenBreaker = number;
  Save();
}
void CoreData::SaveBeginFiveMoves(int number) {
  beginFiveMoves = number;
  Save();
}
void CoreData::SaveBeginRainbow(int number) {
  beginRainbow = number;
  Save();
}
void CoreData::SaveBeginBombBreaker(int number) {
  beginBombBreaker = number;
  Save();
}

// Gives the first match, or null when the level has none. The pointer leads into the vector, so it
// must not be kept across a push_back or a Load.
LevelStatistic* CoreData::findRecord(int level) {
  for (auto& r : levelStatistics)
    if (r.level_number == level) return &r;
  return nullptr;
}
const LevelStatistic* CoreData::findRecord(int level) const {
  for (auto& r : levelStatistics)
    if (r.level_number == level) return &r;
  return nullptr;
}

int CoreData::GetLevelScore(int level) const {
  auto* r = findRecord(level);
  // A level without a record and one recorded with score 0 look the same to the caller.
  return r ? r->level_score : 0;
}
int CoreData::GetLevelStar(int level) const {
  auto* r = findRecord(level);
  return r ? r->level_star : 0;
}

void CoreData::SaveLevelStatistics(int level, int score, int star) {
  if (auto* r = findRecord(level)) {
    // Score and stars rise separately, so a record can join two games: 1200 points with 2 stars,
    // then 900 with 3, leaves 1200 and 3. Opening the next level is a separate call.
    if (r->level_score < score) r->level_score = score;
    if (r->level_star < star) r->level_star = star;
  } else {
    levelStatistics.push_back({level, score, star});
  }
  Save();
}
