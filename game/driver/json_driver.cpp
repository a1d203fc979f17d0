#include "json_driver.h"

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "board_prefabs.h"
#include "booster.h"
#include "core_data.h"
#include "board_state.h"
#include "configuration.h"
#include "item_grid.h"
#include "board_scene.h"
#include "stage_loader.h"
#include "tc/components.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

ordered_json error(const std::string& why) {
  ordered_json a;
  a["ok"] = false;
  a["error"] = why;
  return a;
}

ordered_json ok() {
  ordered_json a;
  a["ok"] = true;
  return a;
}

bool isInt(const json& cmd, const char* key) { return cmd.contains(key) && cmd[key].is_number_integer(); }

const char* const kBeginFlags[] = {"beginFiveMoves", "beginRainbow", "beginBombBreaker"};

}  // namespace

int runDriver(tc::Engine& engine, std::istream& in, std::ostream& out) {
  JsonDriver driver(engine);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << driver.handle(line).dump() << '\n' << std::flush;
    if (driver.quitRequested()) break;
  }
  return 0;
}

JsonDriver::JsonDriver(tc::Engine& engine) : engine_(engine) {}

ordered_json JsonDriver::handle(const std::string& line) {
  json cmd = json::parse(line, nullptr, false);
  if (cmd.is_discarded() || !cmd.is_object()) return error("not a JSON object");
  try {
    return dispatch(cmd);
  } catch (const std::exception& e) {
    // A value of an unexpected type deep in a command; the session goes on.
    return error(std::string("bad command: ") + e.what());
  }
}

ordered_json JsonDriver::dispatch(const json& cmd) {
  if (!cmd.contains("cmd") || !cmd["cmd"].is_string()) return error("missing \"cmd\"");
  const std::string name = cmd["cmd"].get<std::string>();
  if (name == "load") return load(cmd);
  if (name == "tap") return tap(cmd);
  if (name == "settle") return settle(cmd);
  if (name == "run") return run(cmd);
  if (name == "state") return state();
  if (name == "booster") return booster(cmd);
  if (name == "player") return player();
  if (name == "quit") {
    quit_ = true;
    return ok();
  }
  return error("unknown command \"" + name + "\"");
}

ordered_json JsonDriver::load(const json& cmd) {
  bool hasLevel = cmd.contains("level"), hasFile = cmd.contains("file");
  if (!hasLevel && !hasFile) return error("load needs \"level\" or \"file\"");
  if (hasLevel && !isInt(cmd, "level")) return error("\"level\" must be an integer");
  if (hasFile && !cmd["file"].is_string()) return error("\"file\" must be a text");
  int level = hasLevel ? cmd["level"].get<int>() : StageLoader::kTestLevel;
  if (level < 1) return error("\"level\" must be 1 or more");
  if (cmd.contains("seed") && !(cmd["seed"].is_number_unsigned() || (cmd["seed"].is_number_integer() && cmd["seed"].get<int64_t>() >= 0)))
    return error("\"seed\" must be a whole number of 0 or more");

  // Everything is checked before anything changes, so a refused load leaves the game as it was.
  const json config = cmd.contains("config") ? cmd["config"] : json::object();
  if (!config.is_object()) return error("\"config\" must be an object");
  {
    Configuration scratch;
    std::string why;
    for (auto& [key, value] : config.items())
      if (!scratch.SetTunable(key, value, &why)) return error("config: " + why);
  }
  const json begin = cmd.contains("begin") ? cmd["begin"] : json::object();
  if (!begin.is_object()) return error("\"begin\" must be an object");
  for (auto& [key, value] : begin.items()) {
    bool known = false;
    for (const char* flag : kBeginFlags) known = known || key == flag;
    if (!known) return error("begin: no pre-level booster named \"" + key + "\"");
    if (!value.is_boolean()) return error("begin: \"" + key + "\" takes true or false");
  }

  if (!engine_.resources().hasPrefab(Configuration::NodePrefab())) registerBoardPrefabs(engine_);
  // The program registers the play scene with its screens.
  if (!engine_.hasScene(kPlaySceneName)) return error("the program has no play scene");
  ensureBoardManagers(engine_);
  if (!CoreData::instance) engine_.createObject("CoreData")->addComponent<CoreData>();
  StageLoader* sl = StageLoader::instance.get();
  Configuration* cfg = Configuration::instance.get();
  if (!sl || !cfg) return error("the board's managers could not be made");

  bool loaded = false;
  if (hasFile) {
    loaded = sl->LoadLevelFile(cmd["file"].get<std::string>(), level);
  } else {
    int previous = sl->Stage;
    sl->Stage = level;
    loaded = sl->LoadLevel(false);
    if (!loaded) sl->Stage = previous;
  }
  if (!loaded) return error(sl->lastError());

  cfg->ResetTunables();
  for (auto& [key, value] : config.items()) cfg->SetTunable(key, value);
  cfg->beginFiveMoves = begin.value("beginFiveMoves", false);
  cfg->beginRainbow = begin.value("beginRainbow", false);
  cfg->beginBombBreaker = begin.value("beginBombBreaker", false);

  if (cmd.contains("seed")) engine_.random().setSeed(cmd["seed"].get<uint64_t>());
  engine_.loadSceneNow(kPlaySceneName);
  engine_.frame(kFrameSeconds);  // the board is generated when its scene starts
  itemGrid* board = findBoard(engine_);
  if (!board) return error("the play scene has no board");
  ordered_json a = ok();
  a["state"] = boardState(engine_, *board);
  return a;
}

ordered_json JsonDriver::tap(const json& cmd) {
  if (!isInt(cmd, "i") || !isInt(cmd, "j")) return error("tap needs integers \"i\" and \"j\"");
  itemGrid* board = findBoard(engine_);
  if (!board) return error("no level loaded");
  int i = cmd["i"].get<int>(), j = cmd["j"].get<int>();
  if (!board->GetNode(i, j))
    return error("cell (" + std::to_string(i) + ", " + std::to_string(j) + ") is outside the board");
  tc::Vec3 world = board->transform().transformPoint(board->NodeLocalPosition(i, j));
  ordered_json a = ok();
  a["item"] = nullptr;
  if (tc::Collider2D* hit = engine_.overlapPoint(world.xy()))
    if (Item* piece = hit->gameObject()->getComponentInParent<Item>()) a["item"] = std::string(enumName(piece->type));
  tc::Vec2 screen = engine_.worldToScreen(world);
  engine_.input().press(screen);
  engine_.frame(kFrameSeconds);
  engine_.input().release(screen);
  engine_.frame(kFrameSeconds);
  return a;
}

bool JsonDriver::settled() {
  for (const std::string& popup : openPopups(engine_))
    if (popup.rfind("Win", 0) == 0 || popup.rfind("Lose", 0) == 0) return true;
  itemGrid* board = findBoard(engine_);
  if (!board || board->state != GAME_STATE::WAITING_USER_SWAP || board->lockSwap) return false;
  if (board->Settling()) return false;
  for (auto& n : board->nodes)
    if (Item* piece = n ? n->item.get() : nullptr; piece && (piece->destroying || piece->dropping)) return false;
  return true;
}

ordered_json JsonDriver::settle(const json& cmd) {
  double max = 60;
  if (cmd.contains("max")) {
    if (!cmd["max"].is_number() || !std::isfinite(cmd["max"].get<double>()) || cmd["max"].get<double>() < 0)
      return error("\"max\" must be a number of seconds, 0 or more");
    max = cmd["max"].get<double>();
  }
  if (!findBoard(engine_)) return error("no level loaded");
  const tc::Time& t = engine_.time();
  const double start = t.time, startReal = t.unscaledTime;
  bool timeout = false;
  // Game time is what counts; while the clock stands still (time scale 0) real time bounds it.
  auto elapsed = [&] { return t.timeScale > 0 ? t.time - start : t.unscaledTime - startReal; };
  while (!settled()) {
    if (elapsed() >= max - 1e-9) {
      timeout = true;
      break;
    }
    engine_.frame(kFrameSeconds);
    if (!findBoard(engine_)) return error("the play scene ended");
  }
  ordered_json a = ok();
  a["seconds"] = t.time - start;
  a["timeout"] = timeout;
  a["state"] = boardState(engine_, *findBoard(engine_));
  return a;
}

ordered_json JsonDriver::run(const json& cmd) {
  if (!cmd.contains("seconds") || !cmd["seconds"].is_number() || !std::isfinite(cmd["seconds"].get<double>()) ||
      cmd["seconds"].get<double>() < 0)
    return error("run needs \"seconds\", a number of 0 or more");
  engine_.runFor(cmd["seconds"].get<float>(), kFrameSeconds);
  ordered_json a = ok();
  if (itemGrid* board = findBoard(engine_)) a["state"] = boardState(engine_, *board);
  return a;
}

ordered_json JsonDriver::state() {
  itemGrid* board = findBoard(engine_);
  if (!board) return error("no level loaded");
  ordered_json a = ok();
  a["state"] = boardState(engine_, *board);
  return a;
}

ordered_json JsonDriver::booster(const json& cmd) {
  if (!cmd.contains("type") || !cmd["type"].is_string()) return error("booster needs \"type\", a booster's name");
  const std::string name = cmd["type"].get<std::string>();
  BOOSTER_TYPE kind = BOOSTER_TYPE::NONE;
  for (BOOSTER_TYPE k : Booster::kInLevel)
    if (enumName(k) == name) kind = k;
  if (kind == BOOSTER_TYPE::NONE) return error("no in-level booster named \"" + name + "\"");
  if (cmd.contains("count") && !(isInt(cmd, "count") && cmd["count"].get<int64_t>() >= 0 &&
                                 cmd["count"].get<int64_t>() <= std::numeric_limits<int>::max()))
    return error("\"count\" must be a whole number of 0 or more");
  itemGrid* board = findBoard(engine_);
  if (!board) return error("no level loaded");
  Booster* bar = Booster::instance.get();
  if (!bar) return error("the level has no booster bar");
  if (!CoreData::instance) return error("no player data");
  if (cmd.contains("count")) {
    Booster::SetCount(kind, cmd["count"].get<int>());
    bar->SetBoost();
  }
  bar->Click(kind);
  ordered_json a = ok();
  a["booster"] = std::string(enumName(board->booster));
  a["state"] = boardState(engine_, *board);
  return a;
}

ordered_json JsonDriver::player() {
  CoreData* data = CoreData::instance.get();
  if (!data) return error("no player data");
  ordered_json a = ok();
  a["player"] = ordered_json::parse(data->DataText());
  return a;
}
