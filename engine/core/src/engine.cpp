#include "tc/engine.h"

#include <algorithm>
#include <random>

#include "tc/change.h"
#include "tc/components.h"
#include "tc/engine_statics.h"
#include "tc/files.h"
#include "tc/log.h"
#include "tc/scheduler.h"

namespace tc {

namespace {
// Live engines, newest last; tests may drop them in any order.
std::vector<Engine*>& liveEngines() {
  static std::vector<Engine*> v;
  return v;
}
}  // namespace

void Engine::setTextMeasurer(std::shared_ptr<const TextMeasurer> m) {
  measurer_ = m ? std::move(m) : defaultTextMeasurer();
}

Engine::Engine(EngineConfig cfg)
    : random_(cfg.seed),
      effectsRandom_(cfg.seed ^ 0x9e3779b97f4a7c15ULL),
      tweens_(effectsRandom_),
      events_(*this),
      scheduler_(std::make_unique<Scheduler>(*this)),
      dataDir_(cfg.dataDir),
      screenW_(cfg.screenW),
      screenH_(cfg.screenH) {
  measurer_ = defaultTextMeasurer();
  resetEngineStatics();
  for (auto& r : cfg.resourceRoots) resources_.addRoot(r);
  if (!dataDir_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    // A change a crash cut short is finished before any store reads its file.
    finishInterruptedChange(dataDir_);
    settings_ = std::make_unique<Settings>(dataDir_ / "settings.json");
  } else {
    settings_ = std::make_unique<Settings>();
  }
  http_ = std::make_unique<Http>(cfg.transport ? std::move(cfg.transport) : std::make_unique<OfflineTransport>());
  static uint64_t nextId = 1;
  id_ = nextId++;
  liveEngines().push_back(this);
}

Engine::~Engine() {
  // Every object goes with its hooks, then the coroutine frames that may still point at them.
  for (auto& o : objects_) o->keep_ = false;
  std::vector<GameObject*> all;
  for (auto& o : objects_)
    if (!o->transform_.parent_) all.push_back(o.get());
  // Roots are enough, as flushDestroyed walks down to their children.
  for (GameObject* g : all) destroy(g);
  flushDestroyed();
  // Must come after the flush, which still calls scheduler_->stopAll for each component it ends.
  scheduler_.reset();
  tweens_.clear();
  // Left to the end, so hasCurrent() stays true for the onDestroy hooks run above.
  std::erase(liveEngines(), this);
}

// The newest live engine wins. The list must not be empty, so ask hasCurrent() first when that is
// in doubt.
Engine& Engine::current() { return *liveEngines().back(); }
bool Engine::hasCurrent() { return !liveEngines().empty(); }

// --- screen

void Engine::setScreenSize(int w, int h) {
  // At least one pixel each way, which keeps the pixels-per-unit divisor in screenToWorld above
  // zero.
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
}

Camera* Engine::mainCamera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (std::string_view(c->gameObject()->tag) == std::string_view("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Vec3 Engine::screenToWorld(Vec2 s) const {
  if (Camera* c = mainCamera()) return c->screenToWorld(s);
  // With no camera the view is 12.8 world units high, centred on the origin, with y pointing up.
  // On a 720 x 1280 screen that is 100 pixels per unit, so pixel (460, 640) becomes (1, 0).
  // worldToScreen must use the same figures to stay its inverse.
  float ppu = screenH_ / 12.8f;
  return {(s.x - screenW_ * 0.5f) / ppu, (screenH_ * 0.5f - s.y) / ppu, 0};
}

Vec2 Engine::worldToScreen(Vec3 w) const {
  if (Camera* c = mainCamera()) return c->worldToScreen(w);
  float ppu = screenH_ / 12.8f;
  return {screenW_ * 0.5f + w.x * ppu, screenH_ * 0.5f - w.y * ppu};
}

// --- objects

GameObject* Engine::createObject(std::string name, GameObject* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  go->serial_ = nextSerial_++;
  GameObject* raw = go.get();
  // objects_ takes ownership; the returned pointer is good until flushDestroyed removes the
  // object.
  objects_.push_back(std::move(go));
  if (parent) raw->transform().setParent(parent, false);
  return raw;
}

GameObject* Engine::instantiate(const std::string& path, GameObject* parent) {
  const PrefabBuilder* b = resources_.prefab(path);
  if (!b) {
    logError("No prefab at resource path \"" + path + "\"");
    return nullptr;
  }
  // The parent is set before the builder runs, so components added by the builder wake with the
  // object already in its place in the tree.
  GameObject* go = createObject(Resources::baseName(path) + "(Clone)", parent);
  (*b)(*go);
  return go;
}

void Engine::registerComponent(Component* c) {
  components_.push_back(c);
  // Sequence numbers only grow and are given in list order, so updaters_ stays sorted by seq_. The
  // binary search in setUpdating depends on that.
  c->seq_ = ++componentSeq_;
  if (c->hooks_ & Component::kFixedUpdate) fixedUpdaters_.push_back(c);
  if ((c->hooks_ & Component::kUpdate) && !c->updateOff_) {
    updaters_.push_back(c);
    c->inUpdaters_ = true;
  }
  if (c->hooks_ & Component::kLateUpdate) lateUpdaters_.push_back(c);
  // start() is put off to runStarts, whereas awake() runs right here, even on an inactive object.
  // All lists are filled before awake(), so a component which that hook adds gets a later place.
  toStart_.push_back(c);
  startsPending_ = true;
  c->awoken_ = true;
  c->awake();
  if (c->enabled_ && c->owner_->activeInHierarchy()) c->onEnable();
}

void Engine::notifyActiveChanged(GameObject* go, bool active) {
  if (active) startsPending_ = true;
  // Walk the subtree: parts that are inactive by themselves stay as they were. A hook may switch
  // another object, which walks on a stack of its own.
  std::vector<GameObject*> stack = std::move(activeScratch_);
  stack.assign(1, go);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g != go && !g->active_) continue;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->destroyed_ || !c->enabled_) continue;
      if (active) {
        c->onEnable();
      } else {
        c->onDisable();
        scheduler_->stopAll(c);  // a step sequence does not outlive its object being switched off
      }
    }
    for (GameObject* ch : g->transform_.children_) stack.push_back(ch);
  }
  activeScratch_ = std::move(stack);
}

void Engine::destroy(GameObject* go, float delaySeconds) {
  if (!go || go->destroying_) return;
  if (delaySeconds > 0) {
    // Due by scaled game time, so the wait stands still while timeScale is 0. destroying_ stays
    // unset, so until then the object can still be found and an earlier destroy still takes
    // effect.
    delayedDestroy_.push_back({go, time_.time + delaySeconds});
    return;
  }
  // Marks the object so that the find functions skip it at once and a second call does nothing.
  // Its children are marked only in flushDestroyed.
  go->destroying_ = true;
  pendingDestroy_.push_back(go);
}

void Engine::destroy(Component* c) {
  if (!c || c->destroyed_) return;
  // The same component may be queued twice; the flush skips it the second time through destroyed_.
  pendingDestroyComponents_.push_back(c);
}

void Engine::destroyImmediate(GameObject* go) {
  if (!go) return;
  // destroying_ is not tested, so an object already queued by destroy() still ends now. The flush
  // also ends everything else that is waiting.
  go->destroying_ = true;
  pendingDestroy_.push_back(go);
  flushDestroyed();
}

void Engine::dontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  while (go->transform_.parent_) go = go->transform_.parent_;
  go->keep_ = true;
}

void Engine::flushDestroyed() {
  // The working lists keep their room from frame to frame; a flush that a hook sets off inside
  // this one (destroyImmediate) works on fresh ones.
  DestroyScratch s = std::move(destroyScratch_);
  while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
    // Which lists can hold what ends here, so the others are not searched.
    uint8_t hooks = 0;
    bool unstarted = false, anyEnded = false;
    auto ended = [&](Component* c) {
      hooks |= c->hooks_;
      unstarted |= !c->started_;
      anyEnded = true;
    };
    s.comps.clear();
    s.comps.swap(pendingDestroyComponents_);
    std::vector<GameObject*>& owners = s.owners;  // survivors that lose a component
    owners.clear();
    for (Component* c : s.comps) {
      if (c->destroyed_) continue;
      if (c->enabled_ && c->owner_->activeInHierarchy()) c->onDisable();
      c->onDestroy();
      scheduler_->stopAll(c);
      c->destroyed_ = true;
      c->endLife();
      ended(c);
      owners.push_back(c->owner_);
    }
    s.roots.clear();
    s.roots.swap(pendingDestroy_);
    // Flags instead of searches: a board of 90 000 pieces ends in one pass.
    std::vector<GameObject*>& dead = s.dead;
    std::vector<GameObject*>& stack = s.stack;
    dead.clear();
    for (GameObject* r : s.roots) {
      if (r->swept_) continue;
      stack.assign(1, r);
      while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->swept_) continue;
        g->swept_ = true;
        g->destroying_ = true;
        dead.push_back(g);
        for (GameObject* ch : g->transform_.children_) stack.push_back(ch);
      }
    }
    for (GameObject* g : dead) {
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->destroyed_) continue;
        // Under an inactive parent the component already heard onDisable when the parent went off.
        if (c->enabled_ && g->activeInHierarchy()) c->onDisable();
        c->onDestroy();
        scheduler_->stopAll(c);
        c->destroyed_ = true;
        c->endLife();
        ended(c);
      }
      tweens_.stopAll(g);
      g->endLife();
    }
    // Each surviving parent drops its dead children in one sweep.
    std::vector<GameObject*>& parents = s.parents;
    parents.clear();
    for (GameObject* g : dead)
      if (GameObject* p = g->transform_.parent_; p && !p->destroying_) parents.push_back(p);
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (GameObject* p : parents) std::erase_if(p->transform_.children_, [](GameObject* ch) { return ch->swept_; });
    auto gone = [](Component* c) { return c->destroyed_; };
    if (anyEnded) std::erase_if(components_, gone);
    if (hooks & Component::kFixedUpdate) std::erase_if(fixedUpdaters_, gone);
    if (hooks & Component::kUpdate) std::erase_if(updaters_, gone);
    if (hooks & Component::kLateUpdate) std::erase_if(lateUpdaters_, gone);
    if (unstarted) std::erase_if(toStart_, gone);
    // The dead go whole below; only survivors keep a list to tidy.
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    for (GameObject* o : owners)
      if (!o->swept_) std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    if (!dead.empty()) std::erase_if(objects_, [](auto& o) { return o->destroying_ && !o->lifeToken().lock(); });
  }
  destroyScratch_ = std::move(s);
}

GameObject* Engine::find(std::string_view name) const {
  auto slash = name.find('/');
  if (slash != std::string_view::npos) {
    std::string_view head = name.substr(0, slash);
    // A leading slash is dropped and the search begins again, so "/Hud/Score" is the same as
    // "Hud/Score", and "/Hud" matches at any depth just as "Hud" does.
    if (head.empty()) return find(name.substr(1));
    // With a path, the first part must name an active root. If the rest is not found below it, the
    // next root of that name is tried.
    for (auto& o : objects_)
      if (!o->transform_.parent_ && o->name == head && o->activeInHierarchy() && !o->destroying_)
        if (GameObject* g = o->transform_.find(name.substr(slash + 1)); g && g->activeInHierarchy()) return g;
    return nullptr;
  }
  for (auto& o : objects_)
    if (o->name == name && !o->destroying_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->tag == tag && !o->destroying_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->tag == tag && !o->destroying_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// Inactive roots are included, unlike in the find functions.
std::vector<GameObject*> Engine::rootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->destroying_) out.push_back(o.get());
  return out;
}

// --- scenes

void Engine::registerScene(const std::string& name, SceneBuilder build) {
  for (auto& s : scenes_)
    if (s.first == name) {
      // Replacing the builder in place keeps the build index, which is the position in scenes_.
      s.second = std::move(build);
      return;
    }
  scenes_.emplace_back(name, std::move(build));
}

bool Engine::hasScene(const std::string& name) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.first == name; });
}

std::vector<std::string> Engine::sceneNames() const {
  std::vector<std::string> names;
  for (auto& s : scenes_) names.push_back(s.first);
  return names;
}

int Engine::activeSceneIndex() const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].first == activeScene_) return static_cast<int>(i);
  return -1;
}

void Engine::loadScene(const std::string& name) {
  if (!hasScene(name)) {
    logError("Scene \"" + name + "\" is not registered");
    return;
  }
  // Only one request is held, so the last load asked for during a frame wins.
  pendingScene_ = name;
  if (!inFrame_) performSceneLoad();
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
    logError("No scene with build index " + std::to_string(buildIndex));
    return;
  }
  loadScene(scenes_[static_cast<size_t>(buildIndex)].first);
}

void Engine::loadSceneNow(const std::string& name) {
  if (!hasScene(name)) {
    logError("Scene \"" + name + "\" is not registered");
    return;
  }
  // Goes ahead even inside a frame, where loadScene would wait for endFrame.
  pendingScene_ = name;
  performSceneLoad();
}

void Engine::performSceneLoad() {
  if (!pendingScene_) return;
  std::string name = *pendingScene_;
  // Cleared before any hook runs, so that a load requested by one of them is not wiped out.
  pendingScene_.reset();
  // Requests made earlier are finished first; the second flush then ends the roots of the old
  // scene that are not kept.
  flushDestroyed();
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->keep_) destroy(o.get());
  flushDestroyed();
  // Delayed destructions of objects kept across the load still stand.
  std::erase_if(delayedDestroy_, [](const Delayed& d) { return !d.go; });
  // What only the old scene showed or played goes with it; the new scene loads what it needs.
  resources_.unloadUnused();
  // Set before the builder runs, so code in the builder already sees the new scene as active. The
  // index is valid because the load functions accept only registered names.
  activeScene_ = name;
  int index = activeSceneIndex();
  scenes_[static_cast<size_t>(index)].second(*this);
  // Walks a copy, so listeners may add or remove listeners. One removed during the walk is still
  // called this time.
  auto listeners = sceneLoaded_;
  for (auto& [id, fn] : listeners) fn(name, index);
}

int Engine::addSceneLoadedListener(SceneLoadedFn fn) {
  int id = nextListener_++;
  sceneLoaded_[id] = std::move(fn);
  return id;
}

void Engine::removeSceneLoadedListener(int id) { sceneLoaded_.erase(id); }

// --- registration

void Engine::registerCamera(Camera* c) { cameras_.push_back(c); }
// std::erase keeps the order of the rest. mainCamera relies on that for cameras, and overlapPoint
// for colliders.
void Engine::unregisterCamera(Camera* c) { std::erase(cameras_, c); }
void Engine::registerSprite(SpriteRenderer* s) { sprites_.push_back(s); }
void Engine::unregisterSprite(SpriteRenderer* s) { std::erase(sprites_, s); }
void Engine::registerCollider(Collider2D* c) { colliders_.push_back(c); }
void Engine::unregisterCollider(Collider2D* c) { std::erase(colliders_, c); }
void Engine::registerCanvas(Canvas* c) { canvases_.push_back(c); }
void Engine::unregisterCanvas(Canvas* c) { std::erase(canvases_, c); }
void Engine::listAnchoredRect(UIRect* r, bool anchored) {
  if (anchored == r->listed_) return;
  r->listed_ = anchored;
  if (anchored) {
    r->registryIndex_ = anchoredRects_.size();
    anchoredRects_.push_back(r);
    return;
  }
  // Removal moves the last entry into the gap instead of shifting the rest: taking a out of [a, b,
  // c] leaves [c, b], with c's index now 0. The list thus has no lasting order, and registryIndex_
  // must be updated with each move.
  const size_t i = r->registryIndex_;
  anchoredRects_[i] = anchoredRects_.back();
  anchoredRects_[i]->registryIndex_ = i;
  anchoredRects_.pop_back();
}

Collider2D* Engine::overlapPoint(Vec2 world) const {
  // Searched from the back, so where colliders overlap, the one registered last is returned.
  for (auto it = colliders_.rbegin(); it != colliders_.rend(); ++it)
    if ((*it)->isActiveAndEnabled() && !(*it)->gameObject()->isDestroying() && (*it)->overlapPoint(world)) return *it;
  return nullptr;
}

// --- frame

void Engine::runStarts() {
  // What waits here is inactive; only a component added, enabled or switched on can start.
  if (!startsPending_) return;
  // Reset before the loop, so that a start() which adds or enables a component sets it again for
  // the next run.
  startsPending_ = false;
  // In place: inactive components wait here, and start() may add new ones at the end.
  const size_t n = toStart_.size();
  size_t keep = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = toStart_[i];
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      // Packs the waiting ones to the front. With [A, B, C] and only B inactive, B moves to place
      // 0 and places 1 and 2 are erased; anything start() appended lies beyond n and is kept.
      toStart_[keep++] = c;
      continue;
    }
    // Set before the call, so a start() that leads back into runStarts is not run twice.
    c->started_ = true;
    c->start();
  }
  toStart_.erase(toStart_.begin() + static_cast<std::ptrdiff_t>(keep),
                 toStart_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Engine::runFixed(float scaledDt) {
  fixedAccumulator_ += scaledDt;
  const float step = time_.fixedDeltaTime;
  // The remainder carries over: with a step of 0.02, a frame of 0.05 gives two ticks and leaves
  // 0.01. The small margin lets a sum that rounding left just short still count as a tick. The
  // step must be positive, since subtracting it is what ends the loop.
  while (fixedAccumulator_ >= step - 1e-6f) {
    fixedAccumulator_ -= step;
    ++time_.fixedTickCount;
    size_t n = fixedUpdaters_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = fixedUpdaters_[i];
      if (c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
    }
    scheduler_->resumeFixedTick();
  }
}

void Engine::layoutCanvases() {
  // Only anchored rectangles move in a layout, so they are visited from a flat list rather than
  // by walking every interface object under each canvas.
  layoutScratch_.clear();
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled()) {
      c->place();
      // Every canvas is placed before any anchored rectangle, and the rectangles are then visited
      // once for all canvases together.
      layoutScratch_.push_back(c->gameObject());
    }
  if (!layoutScratch_.empty()) layoutAnchored(layoutScratch_);
}

void Engine::layoutAnchored(std::span<GameObject* const> canvases) {
  for (UIRect* r : anchoredRects_)
    if (r->laidOutUnder(canvases)) r->applyAnchor();
}

void Engine::setUpdating(Component* c, bool on) {
  if (c->updateOff_ == !on) return;
  c->updateOff_ = !on;
  if (!on) {
    // Taken out after the loop: the loop's places stay as they are until then.
    updatersToDrop_ = true;
    return;
  }
  // Switched off and on again before the clean-up, it still holds its old place and must not be
  // inserted twice.
  if (c->inUpdaters_ || !(c->hooks_ & Component::kUpdate)) return;
  auto at = std::lower_bound(updaters_.begin(), updaters_.end(), c->seq_,
                             [](const Component* a, uint64_t seq) { return a->seq_ < seq; });
  // Taken before the insert, which may invalidate the iterator.
  const auto pos = static_cast<size_t>(at - updaters_.begin());
  updaters_.insert(at, c);
  c->inUpdaters_ = true;
  // In the middle of the loop: a component that was there when it began is called this frame
  // if its place is still ahead, as it would have been had it never left.
  if (inUpdateLoop_ && c->seq_ < loopSeqLimit_) {
    ++loopEnd_;
    // An insert at or before the running component pushes that one up a place; without this step
    // it would be updated twice. With sequence numbers [1, 3, 4] and 3 running at index 1,
    // switching on 2 moves 3 to index 2, and the loop goes on with 4.
    if (pos <= loopIndex_) ++loopIndex_;
  }
}

void Engine::beginFrame(float unscaledDt) {
  inFrame_ = true;
  inUpdateLoop_ = false;
  float dt = std::clamp(unscaledDt, 0.f, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  input_.applyQueued();
  http_->poll();
  layoutCanvases();
  events_.process();
  focus_.process();
  runStarts();
  runFixed(time_.deltaTime);
  // Components added during the loop wait for the next frame, as do their places at the end.
  inUpdateLoop_ = true;
  loopSeqLimit_ = componentSeq_ + 1;
  loopEnd_ = updaters_.size();
  for (loopIndex_ = 0; loopIndex_ < loopEnd_; ++loopIndex_) {
    Component* c = updaters_[loopIndex_];
    if (c->started_ && !c->updateOff_ && c->isActiveAndEnabled()) c->update();
  }
  inUpdateLoop_ = false;
  if (updatersToDrop_) {
    updatersToDrop_ = false;
    std::erase_if(updaters_, [](Component* c) {
      if (!c->updateOff_) return false;
      c->inUpdaters_ = false;
      return true;
    });
  }
  scheduler_->resumeFrame();
  size_t n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
  }
  tweens_.advance(time_.deltaTime, dt);
  layoutCanvases();
}

void Engine::endFrame() {
  scheduler_->resumeEndOfFrame();
  if (!delayedDestroy_.empty()) {
    // In place: destroy() with no delay never adds to this list.
    size_t keep = 0;
    for (size_t i = 0; i < delayedDestroy_.size(); ++i) {
      Delayed& d = delayedDestroy_[i];
      if (!d.go) continue;
      if (time_.time >= d.at) {
        destroy(d.go.get());
      } else {
        if (keep != i) delayedDestroy_[keep] = std::move(d);  // a handle moved onto itself empties
        ++keep;
      }
    }
    delayedDestroy_.resize(keep);
  }
  flushDestroyed();
  inFrame_ = false;
  if (pendingScene_) performSceneLoad();
}

void Engine::frame(float unscaledDt) {
  try {
    beginFrame(unscaledDt);
    endFrame();
  } catch (...) {
    // A hook that threw (memory ran out) leaves the frame open: close it so a scene load the
    // caller makes to recover happens at once rather than at a frame that never ends.
    inFrame_ = false;
    throw;
  }
  input_.endFrame();
}

void Engine::runFor(float seconds, float dt) {
  // Counts unscaled time, so it also ends when timeScale is 0. dt must be positive, and one above
  // maximumDeltaTime is cut, which takes more frames. The margin avoids an extra frame caused by
  // rounding.
  double end = time_.unscaledTime + seconds - 1e-6;
  while (time_.unscaledTime < end) frame(dt);
}

// --- application

void Engine::setPaused(bool paused) {
  mixer_.setPaused(paused);
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (!components_[i]->destroyed_) components_[i]->onApplicationPause(paused);
  // Saved after the hooks, so settings they change are written as well.
  if (paused) settings_->save();
}

void Engine::notifyQuit() {
  if (quitNotified_) return;  // the driver's quit and the program's end both close the game
  quitNotified_ = true;
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (!components_[i]->destroyed_) components_[i]->onApplicationQuit();
  settings_->save();
}

void Engine::openURL(const std::string& url) {
  logLine("Open URL: " + url);
  // Without a platform callback the address is only logged.
  if (platform_.openURL) platform_.openURL(url);
}

std::string Engine::deviceUniqueIdentifier() {
  static const char* hex = "0123456789abcdef";
  auto make = [] {
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15];
    return id;
  };
  if (dataDir_.empty()) {
    static std::string sessionId = make();
    return sessionId;
  }
  auto file = dataDir_ / "device-id";
  if (DataFile f = readDataFile(file, 256); f.state != DataFile::State::Missing) {
    std::string id = f.bytes;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (id.size() == 32 && id.find_first_not_of(hex) == std::string::npos) return id;
    logWarning("Device id file is damaged; making a new one");
  }
  std::string id = make();
  writeFileAtomic(file, id + "\n");
  return id;
}

}  // namespace tc
