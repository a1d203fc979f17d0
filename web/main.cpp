// The game in a browser: the same scenes and services as the desktop program, on the web
// backend. The page starts it once its data is downloaded and the saves are read back from
// IndexedDB; the JSON-lines driver is reachable from the page as a function.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "audio_setup.h"
#include "json_driver.h"
#include "n_database.h"
#include "options.h"
#include "scenes.h"
#include "services.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/translations.h"
#include "tc/web/fetch_transport.h"
#include "tc/web/web_backend.h"

namespace {

// Where the page mounts the IndexedDB folder and where the packed data sits (see the page).
constexpr const char* kSaveDir = "/save/Tumblecrate";
constexpr const char* kResourceRoot = "/data/resources";
constexpr const char* kGeneratedRoot = "/data/generated";

std::unique_ptr<tc::Engine> gEngine;
std::unique_ptr<tc::WebBackend> gBackend;
std::unique_ptr<JsonDriver> gDriver;
std::string gAnswer;

EM_JS(char*, tcw_page_origin, (), { return stringToNewUTF8(location.origin + '/'); });

std::string pageOrigin() {
  char* s = tcw_page_origin();
  std::string origin = s ? s : "";
  free(s);
  return origin;
}

}  // namespace

int main() {
  tc::AppOptions options;
  tc::prepareScenes();
  tc::EngineConfig cfg;
  cfg.dataDir = kSaveDir;
  cfg.resourceRoots = {kResourceRoot, kGeneratedRoot};
  cfg.seed = (static_cast<uint64_t>(emscripten_random() * 4294967296.0) << 32) ^
             static_cast<uint64_t>(emscripten_get_now() * 1000);
  cfg.transport = tc::makeFetchTransport();
  gEngine = std::make_unique<tc::Engine>(std::move(cfg));
  tc::Engine& engine = *gEngine;
  if (const std::string& language = tc::applyLanguage(engine, true); language != "en")
    tc::logLine("Language: " + language);
  // The page and the leaderboard share one origin.
  const std::string origin = pageOrigin();
  if (origin.rfind("http", 0) == 0) NDatabase::setServerUrl(origin);

  tc::registerPrefabs(engine);
  const std::string first = tc::registerScenes(engine);
  tc::installAdsAndReminders(engine, options);
  tc::startAudio(engine, options);

  gBackend = std::make_unique<tc::WebBackend>(engine);
  std::string error;
  if (!gBackend->open(&error)) {
    tc::logError("Can not start: " + error);
    EM_ASM(
        {
          if (Module.tcwFailed) Module.tcwFailed(UTF8ToString($0));
        },
        error.c_str());
    return 1;
  }
  engine.loadSceneNow(first);
  gBackend->start();
  return 0;
}

extern "C" {
// One driver command line in, its answer line out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* tcw_driver(const char* line) {
  if (!gEngine) return "{\"ok\":false,\"error\":\"the game has not started\"}";
  if (!gDriver) gDriver = std::make_unique<JsonDriver>(*gEngine);
  gAnswer = gDriver->handle(line ? line : "").dump();
  return gAnswer.c_str();
}
// Where the centre of the object at `path` ("Canvas/Menu/Play") is on the page, in CSS pixels
// from the canvas's top-left, as {"x":..,"y":..}; {} when no active object has that path. The
// browser test taps there with a real touch.
EMSCRIPTEN_KEEPALIVE const char* tcw_where(const char* path) {
  gAnswer = "{}";
  if (!gEngine || !gBackend || !path) return gAnswer.c_str();
  const tc::GameObject* go = gEngine->find(path);
  if (!go) return gAnswer.c_str();
  tc::Vec3 local{0, 0, 0};
  if (const tc::UIRect* r = go->uiRect()) {
    const tc::Rect lr = r->localRect();
    local = {lr.x + lr.w * 0.5f, lr.y + lr.h * 0.5f, 0};
  }
  const tc::Vec2 at = gEngine->worldToScreen(go->transform().transformPoint(local));
  const tc::WebView& v = gBackend->view();
  gAnswer = "{\"x\":" + std::to_string((at.x + static_cast<float>(v.x)) / v.pixelsPerCss) +
            ",\"y\":" + std::to_string((at.y + static_cast<float>(v.y)) / v.pixelsPerCss) + "}";
  return gAnswer.c_str();
}
// What a closing page saves (the page then writes the folder back to IndexedDB).
EMSCRIPTEN_KEEPALIVE void tcw_save() {
  if (gEngine) gEngine->settings().save();
}
}
