// Whole driver lines against a headless game made as the program makes it: every line gets one
// answer object, a refusal names its problem, and nothing crashes. Runs and settles are held to
// a second of game time here so an input is quick; their own limits are tested elsewhere.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app.h"
#include "json_driver.h"
#include "tc/json.h"
#include "tc/log.h"

namespace {

struct Game {
  std::unique_ptr<tc::Engine> engine;
  std::unique_ptr<JsonDriver> driver;
};

Game& game() {
  static Game g = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tc-fuzz-driver-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    tc::AppOptions o;
    o.headless = true;
    o.driver = true;
    o.dataDir = dir;
    o.clockUnixMs = 1'797'019'200'000;
    Game made;
    made.engine = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
    const tc::StartPlan plan = tc::prepareStart(*made.engine, o);
    made.driver = std::make_unique<JsonDriver>(*made.engine);
    made.driver->openScene(plan.scene);
    return made;
  }();
  return g;
}

// A long run or settle would only make the input slow.
std::string quick(const std::string& line) {
  nlohmann::json cmd = tc::parseJson(line);
  if (!cmd.is_object()) return line;
  bool changed = false;
  for (const char* key : {"seconds", "max", "advance"})
    if (cmd.contains(key) && cmd[key].is_number() && cmd[key].get<double>() > 1) {
      cmd[key] = 1;
      changed = true;
    }
  return changed ? cmd.dump() : line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tc::LogCapture quiet;
  quiet.clear();
  Game& g = game();
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int lines = 0; start <= text.size() && lines < 8; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = quick(text.substr(start, end - start));
    start = end + 1;
    const nlohmann::ordered_json a = g.driver->handle(line);
    if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean()) std::abort();
    if (a["ok"] == false && (!a.contains("error") || !a["error"].is_string() || a["error"].get<std::string>().empty()))
      std::abort();
    (void)a.dump();  // every answer can be written out
  }
  return 0;
}
