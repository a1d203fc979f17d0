#pragma once
// The engine context: everything a scene runs on. The program builds one and hands it a
// backend; every test builds a fresh one. Engine::current() is the live context, for game
// code that looks objects up by name as scenes are written to.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tc/audio.h"
#include "tc/clock.h"
#include "tc/coroutine.h"
#include "tc/draw_list.h"
#include "tc/focus.h"
#include "tc/http.h"
#include "tc/input.h"
#include "tc/object.h"
#include "tc/random.h"
#include "tc/resources.h"
#include "tc/settings.h"
#include "tc/text_metrics.h"
#include "tc/translations.h"
#include "tc/tween.h"
#include "tc/ui.h"

namespace tc {

class Camera;
class SpriteRenderer;
class Collider2D;
class Canvas;
class Scheduler;

struct Time {
  float deltaTime = 0;  // scaled frame time
  float unscaledDeltaTime = 0;
  double time = 0;  // scaled time since start
  double unscaledTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3;
  int64_t frameCount = 0;
  int64_t fixedTickCount = 0;
};

struct EngineConfig {
  std::filesystem::path dataDir;  // empty: nothing is written to disk
  std::vector<std::filesystem::path> resourceRoots;
  uint64_t seed = 0x7c0ffee5eedULL;
  std::unique_ptr<HttpTransport> transport;  // null: offline
  int screenW = 720, screenH = 1280;
};

using SceneBuilder = std::function<void(Engine&)>;

// Platform services a backend provides.
struct Platform {
  std::function<void(const std::string&)> openURL;
  std::string name = "none";
};

class Engine {
 public:
  explicit Engine(EngineConfig cfg = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The live context (the most recently created one still alive).
  static Engine& current();
  static bool hasCurrent();
  // Unique for every engine made in this process (a new one may reuse an old one's address).
  uint64_t id() const { return id_; }

  // --- services
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  // For looks only (shakes, flight curves, sparkles): the board's generator never feeds them, so
  // an animation added or retimed cannot change what a seed plays.
  Random& effectsRandom() { return effectsRandom_; }
  Resources& resources() { return resources_; }
  Settings& settings() { return *settings_; }
  Mixer& mixer() { return mixer_; }
  Http& http() { return *http_; }
  Input& input() { return input_; }
  TweenManager& tweens() { return tweens_; }
  EventSystem& events() { return events_; }
  // The keyboard's (and a pad's) focus among the buttons.
  KeyFocus& focus() { return focus_; }
  Scheduler& scheduler() { return *scheduler_; }
  Platform& platform() { return platform_; }
  WallClock& clock() { return clock_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // How wide a text is at a pixel size: the same in a window and headless (see text_metrics.h).
  const TextMeasurer& textMeasurer() const { return *measurer_; }
  void setTextMeasurer(std::shared_ptr<const TextMeasurer> m);
  // The player's language (English until the program chooses one: see applyLanguage).
  Translations& translations() { return translations_; }
  const Translations& translations() const { return translations_; }

  // --- screen
  void setScreenSize(int w, int h);
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  Camera* mainCamera() const;
  // Through the main camera (or a default view of 12.8 units high at the origin).
  Vec3 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec3 world) const;

  // --- objects
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Builds the prefab registered under path; named "<last segment>(Clone)". Null (and a log line)
  // when no prefab has that path.
  GameObject* instantiate(const std::string& path, GameObject* parent = nullptr);
  // Deferred to the end of the frame (or `delaySeconds` of scaled time later).
  void destroy(GameObject* go, float delaySeconds = 0);
  void destroy(Component* c);
  // Destroys at once; for tearing down, not for game code in the middle of a frame.
  void destroyImmediate(GameObject* go);
  void dontDestroyOnLoad(GameObject* go);

  // Active objects only; "A/B" finds B under a root named A.
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    for (auto* c : components_)
      if (!c->destroyed_ && c->gameObject()->activeInHierarchy())
        if (auto* t = Component::as<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (auto* c : components_)
      if (!c->destroyed_ && c->gameObject()->activeInHierarchy())
        if (auto* t = Component::as<T>(c)) out.push_back(t);
    return out;
  }
  std::vector<GameObject*> rootObjects() const;
  size_t objectCount() const { return objects_.size(); }

  // --- scenes
  void registerScene(const std::string& name, SceneBuilder build);  // build index = order of registration
  // Queued: the switch happens at the end of the current frame.
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  // Loads at once (program start, tests).
  void loadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const;
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  bool hasScene(const std::string& name) const;
  // In build-index order.
  std::vector<std::string> sceneNames() const;
  using SceneLoadedFn = std::function<void(const std::string& name, int index)>;
  int addSceneLoadedListener(SceneLoadedFn fn);
  void removeSceneLoadedListener(int id);

  // --- 2-D point query: the collider under a world point (latest created first), or null.
  Collider2D* overlapPoint(Vec2 world) const;

  // --- frame
  // One whole frame without drawing (headless and tests).
  void frame(float unscaledDt);
  // The three parts a windowed backend calls around drawing.
  void beginFrame(float unscaledDt);
  void buildDrawList(DrawList& out);
  void endFrame();
  // Runs frames of dt until `seconds` of unscaled time have passed.
  void runFor(float seconds, float dt = 1.0f / 60);

  // --- application
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void setPaused(bool paused);  // focus lost / regained
  void notifyQuit();            // the program is ending: hooks run, settings saved (once)
  void openURL(const std::string& url);
  // Made once and kept in the data directory.
  std::string deviceUniqueIdentifier();
  int targetFrameRate = 60;
  bool screenNeverSleeps = false;

  // Registration hooks used by the built-in components.
  void registerCamera(Camera* c);
  void unregisterCamera(Camera* c);
  void registerSprite(SpriteRenderer* s);
  void unregisterSprite(SpriteRenderer* s);
  void registerCollider(Collider2D* c);
  void unregisterCollider(Collider2D* c);
  void registerCanvas(Canvas* c);
  void unregisterCanvas(Canvas* c);
  void listAnchoredRect(UIRect* r, bool anchored);
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  // Interface elements of every canvas in drawing order (for the pointer and for tests).
  std::vector<GameObject*> uiDrawOrder() const;
  // The same into `order` (whose room is kept: the pointer asks on every press).
  void uiDrawOrder(std::vector<GameObject*>& order) const;
  void layoutCanvases();
  // Places the anchored rectangles that a layout of these canvas objects reaches.
  void layoutAnchored(std::span<GameObject* const> canvases);

 private:
  friend class GameObject;
  friend class Component;
  void registerComponent(Component* c);
  void setUpdating(Component* c, bool on);
  void runStarts();
  void runFixed(float scaledDt);
  void destroyNow(GameObject* go);
  void flushDestroyed();
  void performSceneLoad();
  void notifyActiveChanged(GameObject* go, bool active);

  Time time_;
  Random random_;
  Random effectsRandom_;
  Resources resources_;
  std::unique_ptr<Settings> settings_;
  Mixer mixer_;
  std::unique_ptr<Http> http_;
  Input input_;
  TweenManager tweens_;
  EventSystem events_;
  KeyFocus focus_{*this};
  std::unique_ptr<Scheduler> scheduler_;
  Platform platform_;
  std::shared_ptr<const TextMeasurer> measurer_;
  Translations translations_;
  WallClock clock_;
  std::filesystem::path dataDir_;
  int screenW_ = 720, screenH_ = 1280;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  // The components that override each per-frame hook, in creation order.
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  // The update loop under way, kept so that a component switched back on in it lands in order.
  uint64_t componentSeq_ = 0, loopSeqLimit_ = 0;
  size_t loopIndex_ = 0, loopEnd_ = 0;
  bool inUpdateLoop_ = false, updatersToDrop_ = false;
  std::vector<Component*> toStart_;
  bool startsPending_ = false;  // something in toStart_ may be able to start
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingDestroyComponents_;
  struct Delayed {
    Ref<GameObject> go;
    double at;
  };
  std::vector<Delayed> delayedDestroy_;
  uint64_t nextSerial_ = 1;
  float fixedAccumulator_ = 0;

  std::vector<std::pair<std::string, SceneBuilder>> scenes_;
  std::string activeScene_;
  std::optional<std::string> pendingScene_;
  std::map<int, SceneLoadedFn> sceneLoaded_;
  int nextListener_ = 1;

  std::vector<Camera*> cameras_;
  std::vector<SpriteRenderer*> sprites_;
  std::vector<Collider2D*> colliders_;
  std::vector<Canvas*> canvases_;
  std::vector<UIRect*> anchoredRects_;  // any order
  std::vector<GameObject*> layoutScratch_;
  std::vector<GameObject*> activeScratch_;      // notifyActiveChanged's walk
  mutable std::vector<Canvas*> canvasScratch_;  // the root canvases in drawing order, each frame
  // flushDestroyed's lists, kept between frames (a pass inside a hook takes fresh ones)
  struct DestroyScratch {
    std::vector<Component*> comps;
    std::vector<GameObject*> owners, roots, dead, stack, parents;
  };
  DestroyScratch destroyScratch_;
  bool quitRequested_ = false;
  bool quitNotified_ = false;
  bool inFrame_ = false;
  uint64_t id_ = 0;
};

}  // namespace tc
