#pragma once
// The JSON-lines driver: one command object per input line, one answer object per output line.
// Tests, bots and tools play the game headless through it.
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tc/engine.h"

// Reads commands until end of input, {"cmd":"quit"} or the game quitting by itself; returns the
// exit code (0). With a first scene, that scene is shown before the first command is read.
int runDriver(tc::Engine& engine, std::istream& in, std::ostream& out, const std::string& firstScene = "");

class JsonDriver {
 public:
  using Answer = nlohmann::ordered_json;
  using Handler = std::function<Answer(const nlohmann::json& cmd)>;

  explicit JsonDriver(tc::Engine& engine);
  // The answer to one command line (never throws; a bad command answers ok:false).
  Answer handle(const std::string& line);
  bool quitRequested() const { return quit_; }

  // Adds a command (or replaces the one of that name); the handler gets the whole command
  // object and answers with ok() or error().
  void addCommand(const std::string& name, Handler handler);
  // Makes the objects the program's own start makes, loads the scene and runs a frame so it
  // has started. Answers {"ok":true,"scene":NAME}, or an error naming the known scenes.
  Answer openScene(const std::string& name);

  static Answer ok();
  static Answer error(const std::string& why);

  static constexpr float kFrameSeconds = 1.0f / 60;
  // Outside a level, settle waits for this long with nothing moving, so a popup that a screen
  // opens by itself a moment after it starts is waited for too.
  static constexpr double kQuietSeconds = 0.6;
  // The longest "run" or "settle" one command may ask for, in seconds: an hour of play.
  static constexpr double kMaxRunSeconds = 3600;

 private:
  void addBuiltInCommands();
  // One frame of kFrameSeconds, the sound mixer advanced by the same span.
  void step();
  Answer dispatch(const nlohmann::json& cmd);
  // When a save failed while the command ran: ok:false naming the failure, the rest of the
  // command's answer kept.
  Answer answerSaveFailure(Answer answer, uint64_t failedBefore);
  // The level and its board.
  Answer load(const nlohmann::json& cmd);
  // How the level now loaded was started, so a later load whose board cannot be built can
  // start it again the same way.
  struct LevelStart {
    std::string config = "{}";  // the objects load checked, as JSON text
    std::string begin = "{}";
    bool offer = false;
    bool tutorial = false;
    tc::Random::State random{};
    tc::Random::State effectsRandom{};
  };
  // Opens the play scene on the loaded level and runs its first frame; why not, when building
  // the board threw.
  std::optional<std::string> startLevel(const LevelStart& start);
  Answer tap(const nlohmann::json& cmd);
  Answer settle(const nlohmann::json& cmd);
  Answer run(const nlohmann::json& cmd);
  Answer state(const nlohmann::json& cmd);
  Answer booster(const nlohmann::json& cmd);
  Answer player();
  // Every screen (driver_screens.cpp).
  Answer scene(const nlohmann::json& cmd);
  Answer ui();
  Answer press(const nlohmann::json& cmd);
  // A key through the same input as the keyboard: {"name":"back"} is Escape or a phone's back.
  Answer key(const nlohmann::json& cmd);
  // The wall clock and the settings store (driver_store.cpp).
  Answer clock(const nlohmann::json& cmd);
  Answer settings(const nlohmann::json& cmd);
  // Ads, the free booster offer and the reminders (driver_ads.cpp).
  Answer ads();
  Answer ad(const nlohmann::json& cmd);
  Answer notifications();
  void offerAtLevelStart(bool on);
  // Text into the focused text field, through the keyboard's path (driver_text.cpp).
  Answer type(const nlohmann::json& cmd);
  // The board waits for the player, or a win or lose popup is open.
  bool settled();
  // Outside a level: a tween, a popup animation or a scrolling area is moving.
  bool screenBusy();

  tc::Engine& engine_;
  bool quit_ = false;
  std::map<std::string, Handler> commands_;
  std::optional<LevelStart> loadedStart_;
};
