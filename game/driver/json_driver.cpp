#include "json_driver.h"

#include <chrono>
#include <cmath>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "audio_report.h"
#include "board_prefabs.h"
#include "board_scene.h"
#include "board_state.h"
#include "booster.h"
#include "configuration.h"
#include "core_data.h"
#include "game_bridge.h"
#include "item_grid.h"
#include "popup.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/files.h"
#include "tc/headless/headless_backend.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/ui.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// True only for numbers written without a fraction or exponent: 3 passes, 3.0 does not.
bool isInt(const json& cmd, const char* key) { return cmd.contains(key) && cmd[key].is_number_integer(); }

// {"cmd":"audio"}: the sources playing now and the effect clips started since the last ask.
ordered_json handleAudio(tc::Engine& engine, const json& /*cmd*/) { return audioReport(engine); }

// load() refuses any other key in "begin", and startLevel() reads the same names, so a new flag
// has to be added in both places.
const char* const kBeginFlags[] = {"beginFiveMoves", "beginRainbow", "beginBombBreaker"};

}  // namespace

int runDriver(tc::Engine& engine, std::istream& in, std::ostream& out, const std::string& firstScene) {
  JsonDriver driver(engine);
  if (!firstScene.empty()) {
    ordered_json shown = driver.openScene(firstScene);
    if (shown["ok"] != true) tc::logError("Driver: " + shown["error"].get<std::string>());
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Text a screen holds is valid UTF-8; should any slip through, it is replaced, never fatal.
    out << driver.handle(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    if (driver.quitRequested() || engine.quitRequested()) break;
  }
  return 0;
}

ordered_json JsonDriver::error(const std::string& why) {
  ordered_json a;
  a["ok"] = false;
  a["error"] = why;
  return a;
}

ordered_json JsonDriver::ok() {
  ordered_json a;
  a["ok"] = true;
  return a;
}

JsonDriver::JsonDriver(tc::Engine& engine) : engine_(engine) { addBuiltInCommands(); }

// Every frame has the same length, so the game time that passes depends on the number of steps and
// not on the machine's speed.
void JsonDriver::step() {
  // Frames run faster than a server answers: give a request in flight a moment of real time.
  if (engine_.http().inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  engine_.frame(kFrameSeconds);
  // Sound advances silently as in any headless run, so clips end and music moves on.
  engine_.mixer().render(nullptr, tc::kHeadlessAudioFramesPerStep);
}

// A name already in the table gets the new handler, so a built-in command can be replaced.
void JsonDriver::addCommand(const std::string& name, Handler handler) { commands_[name] = std::move(handler); }

void JsonDriver::addBuiltInCommands() {
  addCommand("load", [this](const json& c) { return load(c); });
  addCommand("tap", [this](const json& c) { return tap(c); });
  addCommand("settle", [this](const json& c) { return settle(c); });
  addCommand("run", [this](const json& c) { return run(c); });
  addCommand("state", [this](const json& c) { return state(c); });
  addCommand("booster", [this](const json& c) { return booster(c); });
  addCommand("player", [this](const json&) { return player(); });
  addCommand("scene", [this](const json& c) { return scene(c); });
  addCommand("ui", [this](const json&) { return ui(); });
  addCommand("press", [this](const json& c) { return press(c); });
  addCommand("key", [this](const json& c) { return key(c); });
  addCommand("clock", [this](const json& c) { return clock(c); });
  addCommand("settings", [this](const json& c) { return settings(c); });
  addCommand("ads", [this](const json&) { return ads(); });
  addCommand("ad", [this](const json& c) { return ad(c); });
  addCommand("notifications", [this](const json&) { return notifications(); });
  addCommand("audio", [this](const json& c) { return handleAudio(engine_, c); });
  addCommand("type", [this](const json& c) { return type(c); });
  addCommand("quit", [this](const json&) {
    quit_ = true;
    engine_.notifyQuit();  // saved now, so a save that fails is answered
    return ok();
  });
}

ordered_json JsonDriver::handle(const std::string& line) {
  std::string why;
  json cmd = tc::parseJson(line, &why);
  if (cmd.is_discarded()) return error("not a JSON object: " + why);
  if (!cmd.is_object()) return error("not a JSON object");
  // The failure count only grows in importance by comparison: taken before the command, it lets
  // answerSaveFailure() tell this command's failures from earlier ones.
  const uint64_t failedBefore = tc::writeRecord().failures;
  ordered_json answer;
  try {
    answer = dispatch(cmd);
  } catch (const std::exception& e) {
    // A value of an unexpected type deep in a command; the session goes on.
    answer = error(std::string("bad command: ") + e.what());
  }
  // Outside the try block, so a failed save is reported even when the command itself threw.
  return answerSaveFailure(std::move(answer), failedBefore);
}

// Returns the answer untouched if no write failed. Otherwise it becomes an error that still
// carries the command's other fields, such as "state", so the script does not lose them.
ordered_json JsonDriver::answerSaveFailure(ordered_json answer, uint64_t failedBefore) {
  const tc::WriteRecord record = tc::writeRecord();
  if (record.failures == failedBefore) return answer;
  // What the command changed stays in memory and goes with the next save; one frame puts the
  // player's notice on screen, as the game shows it after any save.
  step();
  ordered_json failed = error("progress could not be saved (" + record.lastFailure +
                              "); the game keeps it and tries again at the next save");
  // An answer without "ok" counts as a success here. If the command had failed too, its own
  // message comes first and the save's follows after a semicolon.
  if (answer.value("ok", true) == false)
    failed["error"] = answer["error"].get<std::string>() + "; " + failed["error"].get<std::string>();
  for (auto& [key, value] : answer.items())
    if (key != "ok" && key != "error") failed[key] = value;
  return failed;
}

// Handlers may throw on odd values; handle() catches that, so nothing is caught here.
ordered_json JsonDriver::dispatch(const json& cmd) {
  if (!cmd.contains("cmd") || !cmd["cmd"].is_string()) return error("missing \"cmd\"");
  const std::string name = cmd["cmd"].get<std::string>();
  auto it = commands_.find(name);
  if (it == commands_.end()) return error("unknown command \"" + name + "\"");
  return it->second(cmd);
}

// Works in three stages: check the whole command, load the stage data, then build the scene. An
// error in the first two leaves the current scene running; an error in the third has to bring the
// earlier one back.
ordered_json JsonDriver::load(const json& cmd) {
  bool hasLevel = cmd.contains("level"), hasFile = cmd.contains("file");
  if (!hasLevel && !hasFile) return error("load needs \"level\" or \"file\"");
  if (hasLevel && !isInt(cmd, "level")) return error("\"level\" must be an integer");
  if (hasFile && !cmd["file"].is_string()) return error("\"file\" must be a text");
  // A file given without a level is loaded under kTestLevel; given both, the file is loaded under
  // the level's number.
  int level = hasLevel ? cmd["level"].get<int>() : StageLoader::kTestLevel;
  if (level < 1) return error("\"level\" must be 1 or more");
  if (cmd.contains("tutorial") && !cmd["tutorial"].is_boolean()) return error("\"tutorial\" takes true or false");
  // The first test covers the whole unsigned range, including seeds above the signed 64-bit
  // maximum; the second admits non-negative values held as signed.
  if (cmd.contains("seed") &&
      !(cmd["seed"].is_number_unsigned() || (cmd["seed"].is_number_integer() && cmd["seed"].get<int64_t>() >= 0)))
    return error("\"seed\" must be a whole number of 0 or more");

  // Everything is checked before anything changes, so a refused load leaves the game as it was.
  const json config = cmd.contains("config") ? cmd["config"] : json::object();
  if (!config.is_object()) return error("\"config\" must be an object");
  {
    // Every tunable is tried on a throwaway object, so one bad value in the middle does not leave
    // the live configuration half changed.
    Configuration scratch;
    std::string why;
    for (auto& [key, value] : config.items())
      if (!scratch.SetTunable(key, value, &why)) return error("config: " + why);
  }
  if (cmd.contains("offer") && !cmd["offer"].is_boolean()) return error("\"offer\" takes true or false");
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

  // What a board that cannot be built falls back to: the level loaded before, as it was loaded.
  const StageLevel previousLevel = static_cast<const StageLevel&>(*sl);
  // Remembered by name, because the fallback below must know whether to rebuild a level or show
  // another screen.
  const std::string previousScene = engine_.activeSceneName();

  bool loaded = false;
  if (hasFile) {
    loaded = sl->LoadLevelFile(cmd["file"].get<std::string>(), level);
  } else {
    // LoadLevel() is not given a number, so Stage is set beforehand and put back if loading fails.
    int previous = sl->Stage;
    sl->Stage = level;
    loaded = sl->LoadLevel(false);
    if (!loaded) sl->Stage = previous;
  }
  if (!loaded) return error(sl->lastError());

  // Holds everything needed to build this board a second time. Config and begin are kept as text
  // and parsed again in startLevel().
  LevelStart start;
  start.config = config.dump();
  start.begin = begin.dump();
  start.offer = cmd.value("offer", false);
  // Scripts written before the tutorial play on without its pages unless they ask for them.
  start.tutorial = cmd.value("tutorial", false);
  if (cmd.contains("seed")) {
    // One seed feeds both generators. The fixed pattern mixed into the second gives them different
    // seeds, yet the same command repeats both sequences.
    engine_.random().setSeed(cmd["seed"].get<uint64_t>());
    engine_.effectsRandom().setSeed(cmd["seed"].get<uint64_t>() ^ 0x9e3779b97f4a7c15ULL);
  }
  // Taken after any seeding and before the board is built. Without a seed this is simply where the
  // generators stand now, which still lets a replay draw the same numbers.
  start.random = engine_.random().state();
  start.effectsRandom = engine_.effectsRandom().state();
  if (std::optional<std::string> failed = startLevel(start)) {
    // The new board could not be built (memory ran out half way): the level loaded before comes
    // back, built again as it was loaded, so the game never stays on a board half made.
    const std::string what = hasFile ? cmd["file"].get<std::string>() : "level " + std::to_string(level);
    // The stage data must be back before startLevel() runs, or the earlier start would be applied
    // to the level that just failed.
    static_cast<StageLevel&>(*sl) = previousLevel;
    std::string kept = "nothing is loaded";
    if (!previousScene.empty()) {
      const bool level = previousScene == kPlaySceneName;
      kept = level ? "level " + std::to_string(sl->Stage) + " is played again from its start"
                   : "the " + previousScene + " screen is shown again";
      std::optional<std::string> again;
      // A play scene that no load command started has no stored start, so it is loaded by name
      // like any other screen.
      if (level && loadedStart_) {
        again = startLevel(*loadedStart_);
      } else {
        try {
          engine_.loadSceneNow(previousScene);
          step();
        } catch (const std::exception& e) {
          again = e.what();
        }
      }
      if (again) kept = "what was shown before could not be built again either (" + *again + ")";
    }
    tc::logError("Level " + what + " could not be built: " + *failed + "; " + kept);
    return error(what + " could not be built (" + *failed + "); " + kept);
  }
  // Stored only once the scene has been built, so the fallback never points at a start that
  // failed.
  loadedStart_ = start;
  itemGrid* board = findBoard(engine_);
  if (!board) return error("the play scene has no board");
  ordered_json a = ok();
  a["state"] = boardState(engine_, *board);
  return a;
}

// Used for a new level and for going back to the earlier one, so it must set everything a level
// start depends on and take nothing over from the level before. Needs an existing Configuration
// and a start that load() has checked. Returns the error text, or empty on success.
std::optional<std::string> JsonDriver::startLevel(const LevelStart& start) {
  Configuration* cfg = Configuration::instance.get();
  const json config = json::parse(start.config), begin = json::parse(start.begin);
  // Tunables not named in this start go back to their defaults; otherwise those of the level
  // before would carry over.
  cfg->ResetTunables();
  for (auto& [key, value] : config.items()) cfg->SetTunable(key, value);
  cfg->beginFiveMoves = begin.value("beginFiveMoves", false);
  cfg->beginRainbow = begin.value("beginRainbow", false);
  cfg->beginBombBreaker = begin.value("beginBombBreaker", false);
  cfg->tutorialPages = start.tutorial;
  engine_.random().setState(start.random);
  engine_.effectsRandom().setState(start.effectsRandom);
  offerAtLevelStart(start.offer);
  // Covers the first frame as well as the load, because the board is generated in that frame and
  // can fail there.
  try {
    engine_.loadSceneNow(kPlaySceneName);
    step();  // the board is generated when its scene starts
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

ordered_json JsonDriver::tap(const json& cmd) {
  if (!isInt(cmd, "i") || !isInt(cmd, "j")) return error("tap needs integers \"i\" and \"j\"");
  itemGrid* board = findBoard(engine_);
  if (!board) return error("no level loaded");
  int i = cmd["i"].get<int>(), j = cmd["j"].get<int>();
  if (!board->GetNode(i, j))
    return error("cell (" + std::to_string(i) + ", " + std::to_string(j) + ") is outside the board");
  if (cmd.contains("quick") && !cmd["quick"].is_boolean()) return error("\"quick\" takes true or false");
  // A tap while the board plays the last move waits for the board's next turn; one the board
  // would drop is refused with the reason, never answered as if it were played.
  const bool ahead = board->QueuesTaps();
  if (!ahead)
    if (std::optional<std::string> why = whyNoTaps(engine_, *board)) return error(*why);
  const size_t droppedBefore = board->DroppedTaps().size(), queuedBefore = board->TapsQueued();
  tc::Vec3 world = board->transform().transformPoint(board->NodeLocalPosition(i, j));
  tc::Vec2 screen = engine_.worldToScreen(world);
  if (tc::GameObject* over = engine_.events().raycast(screen))
    if (tc::Button* b = over->getComponentInParent<tc::Button>(); b && b->isActiveAndEnabled()) {
      ordered_json covered = error("cell (" + std::to_string(i) + ", " + std::to_string(j) + ") is covered by \"" +
                                   objectPath(*b->gameObject()) + "\"");
      covered["hit"] = objectPath(*over);
      return covered;
    }
  ordered_json a = ok();
  a["item"] = nullptr;
  if (tc::Collider2D* hit = engine_.overlapPoint(world.xy()))
    if (Item* piece = hit->gameObject()->getComponentInParent<Item>()) a["item"] = std::string(enumName(piece->type));
  engine_.input().press(screen);
  // A quick tap: down and up before one frame, as a fast click or touchpad tap arrives.
  if (!cmd.value("quick", false)) step();
  engine_.input().release(screen);
  step();
  if (cmd.value("quick", false)) step();  // the release, which the input holds to this frame
  if (ahead) {
    if (board->DroppedTaps().size() > droppedBefore) {
      ordered_json dropped = error("the tap was dropped: " + board->DroppedTaps().back().why);
      dropped["item"] = a["item"];
      return dropped;
    }
    if (board->TapsQueued() == queuedBefore) {
      ordered_json nothing = error("no piece at cell (" + std::to_string(i) + ", " + std::to_string(j) +
                                   ") to tap ahead while the board plays the last move; settle first");
      nothing["item"] = a["item"];
      return nothing;
    }
    a["queued"] = true;
    a["waiting"] = board->TapsWaiting();
  }
  return a;
}

bool JsonDriver::settled() {
  // The level has ended; a popup opened over its win or lose popup (the coin shop) is waited for.
  if (winOrLoseOpen(engine_)) return !driver_bridge::popupOverLevelEndAnimating(engine_);
  if (std::optional<bool> waits = driver_bridge::adsWaitForPlayer(engine_)) return *waits;
  itemGrid* board = findBoard(engine_);
  if (!board || board->state != GAME_STATE::WAITING_USER_SWAP || board->lockSwap) return false;
  // A popup still shrinking away over the board takes the presses until it is gone.
  if (touchablePopupAnimating(engine_)) return false;
  // Out of moves the board takes no tap: the win or lose popup is still to come.
  if (board->moveLeft <= 0) return false;
  if (board->Settling()) return false;
  // A tap made ahead is played at the board's next turn.
  if (board->TapsWaiting() > 0) return false;
  for (auto& n : board->nodes)
    if (Item* piece = n ? n->item.get() : nullptr; piece && (piece->destroying || piece->dropping)) return false;
  // A board without a move is recoloured when its hint search next looks: until then it only
  // seems to wait for the player.
  if (const Configuration* cfg = Configuration::instance.get();
      cfg && cfg->showHint && (board->checkHintCall > 0 || board->showHintCall > 0) && !hintStanding(*board))
    return false;
  return true;
}

namespace {
// settle and run answer the compact state unless the command asks for all of it.
std::optional<std::string> checkStateFlag(const json& cmd) {
  if (cmd.contains("state") && !cmd["state"].is_boolean()) return "\"state\" must be true or false";
  return std::nullopt;
}
ordered_json answerState(tc::Engine& engine, itemGrid& board, const json& cmd) {
  return cmd.value("state", false) ? boardState(engine, board) : compactBoardState(engine, board);
}
}  // namespace

ordered_json JsonDriver::settle(const json& cmd) {
  if (auto bad = checkStateFlag(cmd)) return error(*bad);
  double max = 60;
  if (cmd.contains("max")) {
    // The type test comes first because get<double>() throws on a text, which would replace this
    // message with a general one.
    if (!cmd["max"].is_number() || !std::isfinite(cmd["max"].get<double>()) || cmd["max"].get<double>() < 0 ||
        cmd["max"].get<double>() > kMaxRunSeconds)
      return error("\"max\" must be a number of seconds, 0 to " + std::to_string(int(kMaxRunSeconds)));
    max = cmd["max"].get<double>();
  }
  const tc::Time& t = engine_.time();
  // t is a reference, so its fields move with each step() while these two stay at the beginning.
  const double start = t.time, startReal = t.unscaledTime;
  bool timeout = false;
  // Game time is what counts; while the clock stands still (time scale 0) real time bounds it.
  auto elapsed = [&] { return t.timeScale > 0 ? t.time - start : t.unscaledTime - startReal; };

  if (findBoard(engine_) && !driver_bridge::sceneChanging(engine_)) {
    // In a level: until the board waits for the player or the level has ended.
    while (!settled()) {
      // Reached only when the board is not settled, so "max" 0 runs no frame and reports a timeout
      // just for a busy board. The small margin absorbs rounding in the summed frame times.
      if (elapsed() >= max - 1e-9) {
        timeout = true;
        break;
      }
      step();
      // A step can end the scene, so the board is looked up again each time; that is what lets the
      // code after the loop use it without a check.
      if (!findBoard(engine_)) return error("the play scene ended");
    }
    ordered_json a = ok();
    // Game time, so it reads 0 after a wait spent wholly at time scale 0, even one that ran into
    // the timeout.
    a["seconds"] = t.time - start;
    a["timeout"] = timeout;
    a["state"] = answerState(engine_, *findBoard(engine_), cmd);
    return a;
  }

  // Any other screen, or on the way between scenes: until the fade is over and then the board
  // waits, or nothing has moved for a moment.
  double quietFrom = -1;
  while (true) {
    itemGrid* board = findBoard(engine_);
    // A scene change counts as busy whatever lies beneath it. Otherwise a board is judged by
    // settled() and any other screen by screenBusy().
    const bool busy = driver_bridge::sceneChanging(engine_) || (board ? !settled() : screenBusy());
    if (!busy) {
      // A settled board ends the wait at once; other screens must stay quiet for kQuietSeconds
      // without a break.
      if (board) break;
      if (quietFrom < 0) quietFrom = elapsed();
      if (elapsed() - quietFrom >= kQuietSeconds - 1e-9) break;
    } else {
      // One busy frame throws away the quiet time so far: quiet from 2.0, busy at 2.1 and quiet
      // again at 2.2 counts from 2.2.
      quietFrom = -1;
    }
    if (elapsed() >= max - 1e-9) {
      timeout = true;
      break;
    }
    step();
  }
  ordered_json a = ok();
  a["seconds"] = t.time - start;
  a["timeout"] = timeout;
  a["scene"] = engine_.activeSceneName();
  // Unlike in a level, having no board is no error here; the answer then has only the scene's
  // name.
  if (itemGrid* board = findBoard(engine_)) a["state"] = answerState(engine_, *board, cmd);
  return a;
}

bool JsonDriver::screenBusy() {
  if (engine_.tweens().anyEnding() || driver_bridge::popupAnimating(engine_)) return true;
  if (engine_.http().inFlight() > 0) return true;  // a reply is still to change the screen
  for (tc::ScrollRect* s : engine_.findObjectsOfType<tc::ScrollRect>())
    if (s->dragging() || s->velocity.x != 0 || s->velocity.y != 0) return true;
  return false;
}

ordered_json JsonDriver::run(const json& cmd) {
  if (!cmd.contains("seconds") || !cmd["seconds"].is_number() || !std::isfinite(cmd["seconds"].get<double>()) ||
      cmd["seconds"].get<double>() < 0 || cmd["seconds"].get<double>() > kMaxRunSeconds)
    return error("run needs \"seconds\", a number from 0 to " + std::to_string(int(kMaxRunSeconds)));
  if (auto bad = checkStateFlag(cmd)) return error(*bad);
  // Counts unscaled time, so the run also ends while the game is paused. The margin prevents an
  // extra frame when the summed times fall just short of the end, and 0 seconds runs no frame.
  const double end = engine_.time().unscaledTime + cmd["seconds"].get<float>() - 1e-6;
  while (engine_.time().unscaledTime < end) step();
  ordered_json a = ok();
  if (itemGrid* board = findBoard(engine_)) a["state"] = answerState(engine_, *board, cmd);
  return a;
}

ordered_json JsonDriver::state(const json& cmd) {
  if (cmd.contains("grid") && !cmd["grid"].is_boolean()) return error("\"grid\" must be true or false");
  itemGrid* board = findBoard(engine_);
  if (!board) return error("no level loaded");
  ordered_json a = ok();
  a["state"] = cmd.value("grid", false) ? gridBoardState(engine_, *board) : boardState(engine_, *board);
  return a;
}

ordered_json JsonDriver::booster(const json& cmd) {
  if (!cmd.contains("type") || !cmd["type"].is_string()) return error("booster needs \"type\", a booster's name");
  const std::string name = cmd["type"].get<std::string>();
  // Stays NONE when no name matches. Only kInLevel is searched, so a booster outside that list is
  // refused like an unknown name.
  BOOSTER_TYPE kind = BOOSTER_TYPE::NONE;
  for (BOOSTER_TYPE k : Booster::kInLevel)
    if (enumName(k) == name) kind = k;
  if (kind == BOOSTER_TYPE::NONE) return error("no in-level booster named \"" + name + "\"");
  // Read as 64 bits for the range test, so 3000000000 is refused instead of being cut down to an
  // int.
  if (cmd.contains("count") && !(isInt(cmd, "count") && cmd["count"].get<int64_t>() >= 0 &&
                                 cmd["count"].get<int64_t>() <= std::numeric_limits<int>::max()))
    return error("\"count\" must be a whole number of 0 or more");
  itemGrid* board = findBoard(engine_);
  if (!board) return error("no level loaded");
  Booster* bar = Booster::instance.get();
  if (!bar) return error("the level has no booster bar");
  if (!CoreData::instance) return error("no player data");
  if (cmd.contains("count")) {
    // The new count is in place before the click, so a script can hand out a booster and use it in
    // one command.
    Booster::SetCount(kind, cmd["count"].get<int>());
    bar->SetBoost();
  }
  bar->Click(kind);
  ordered_json a = ok();
  a["booster"] = std::string(enumName(board->booster));
  // No frame runs after the click, so this is the state right after it; effects that need time
  // show up after a run or settle.
  a["state"] = boardState(engine_, *board);
  return a;
}

ordered_json JsonDriver::player() {
  CoreData* data = CoreData::instance.get();
  if (!data) return error("no player data");
  ordered_json a = ok();
  // Parsed so that the data is nested as an object and not as a quoted text. If it did not parse,
  // the exception would reach handle(), which answers with an error.
  a["player"] = ordered_json::parse(data->DataText());
  return a;
}
