// Everything the bot knows of the board's insides is read or done here.
#include "board_adapter.h"

#include <array>

#include "board_prefabs.h"
#include "configuration.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "play_scene.h"
#include "popup.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/headless/headless_backend.h"
#include "tc/log.h"

namespace balance {

struct Session::Impl {
  std::vector<std::filesystem::path> roots;
  std::unique_ptr<tc::Engine> owned;
  tc::Engine* engine = nullptr;
  std::function<void()> frame;  // set when the engine is someone else's
  std::unique_ptr<tc::HeadlessBackend> backend;
  itemGrid* board = nullptr;
  double startTime = 0;
  bool wasRegenerating = false;
  bool targetsMet = false;
  // The board's counters at their last change, for the stuck watch: compared every frame, so
  // plain numbers (state, lock, moves, score, four targets).
  std::array<int, 8> lastLook{};
  double lookSince = 0;
};

Session::Session(std::vector<std::filesystem::path> resourceRoots) : impl_(std::make_unique<Impl>()) {
  impl_->roots = std::move(resourceRoots);
}

namespace {
// A fresh engine for every game, so that nothing one game leaves behind (the clock, the frame
// count, pooled effects) can change the next: a seed is the same game wherever it is played.
void freshEngine(Session::Impl& s) {
  s.board = nullptr;
  s.backend.reset();
  s.engine = nullptr;
  s.owned.reset();
  tc::EngineConfig cfg;
  cfg.resourceRoots = s.roots;
  s.owned = std::make_unique<tc::Engine>(std::move(cfg));
  s.engine = s.owned.get();
  registerBoardPrefabs(*s.engine);
  s.engine->registerScene(kPlaySceneName, buildPlayScene);
  ensureBoardManagers(*s.engine);
  s.backend = std::make_unique<tc::HeadlessBackend>(*s.engine);
}
}  // namespace

Session::Session(tc::Engine& engine, std::function<void()> frame) : impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  impl_->frame = std::move(frame);
}

bool Session::openHere(int stage, std::string* error) {
  tc::Engine& e = *impl_->engine;
  ensureBoardManagers(e);
  StageLoader* sl = StageLoader::instance.get();
  const int previous = sl->Stage;
  sl->Stage = stage;
  if (!sl->LoadLevel(false)) {
    sl->Stage = previous;
    if (error) *error = sl->lastError();
    return false;
  }
  e.loadSceneNow(kPlaySceneName);
  step();
  tc::GameObject* go = impl_->engine->find("Board");
  impl_->board = go ? go->getComponent<itemGrid>() : nullptr;
  if (!impl_->board) {
    if (error) *error = "no play scene with a board is open";
    return false;
  }
  end_ = GameEnd{};
  impl_->startTime = impl_->engine->time().time;
  impl_->wasRegenerating = false;
  impl_->targetsMet = false;
  impl_->lastLook.fill(-1);
  impl_->lookSince = impl_->startTime;
  return true;
}

Session::~Session() = default;

bool Session::open(const std::filesystem::path& levelFile, int stage, uint64_t seed, int movesOverride,
                   std::string* error, Begin begin) {
  if (impl_->frame) {
    if (error) *error = "a session on someone else's engine plays the scene open there (attach)";
    return false;
  }
  freshEngine(*impl_);
  tc::Engine& e = *impl_->engine;
  StageLoader* sl = StageLoader::instance.get();
  if (!sl->LoadLevelFile(levelFile, stage)) {
    if (error) *error = sl->lastError();
    return false;
  }
  if (movesOverride > 0) sl->moves = movesOverride;
  if (Configuration* cfg = Configuration::instance.get()) {
    cfg->beginFiveMoves = begin.fiveMoves;
    cfg->beginRainbow = begin.rainbow;
    cfg->beginBombBreaker = begin.bomb;
  }
  e.random().setSeed(seed);
  e.loadSceneNow(kPlaySceneName);
  step();
  tc::GameObject* go = e.find("Board");
  impl_->board = go ? go->getComponent<itemGrid>() : nullptr;
  if (!impl_->board) {
    if (error) *error = "the play scene has no board";
    return false;
  }
  end_ = GameEnd{};
  impl_->startTime = e.time().time;
  impl_->wasRegenerating = false;
  impl_->targetsMet = false;
  impl_->lastLook.fill(-1);
  impl_->lookSince = impl_->startTime;
  return true;
}

void Session::step() {
  if (impl_->frame)
    impl_->frame();
  else
    impl_->backend->step();
  itemGrid* g = impl_->board;
  if (!g) return;
  const bool regenerating = g->state == GAME_STATE::NO_MATCHES_REGENERATING;
  if (regenerating && !impl_->wasRegenerating) ++end_.recolours;
  impl_->wasRegenerating = regenerating;
  // The bonus phase after the targets fires every special piece at once; that is no cascade.
  if (!impl_->targetsMet) end_.longestCascade = std::max(end_.longestCascade, g->specialsFiredThisMove);
  if (!impl_->targetsMet && !g->AnyTargetLeft()) {
    impl_->targetsMet = true;
    end_.movesLeft = g->moveLeft;
  }
  watchStuck();
}

void Session::watchStuck() {
  const itemGrid& g = *impl_->board;
  const std::array<int, 8> look = {static_cast<int>(g.state), g.lockSwap ? 1 : 0, g.moveLeft,      g.score,
                                   g.TargetLeft(1),           g.TargetLeft(2),    g.TargetLeft(3), g.TargetLeft(4)};
  const double now = impl_->engine->time().time;
  if (look != impl_->lastLook) {
    impl_->lastLook = look;
    impl_->lookSince = now;
  } else if (!end_.stuck && now - impl_->lookSince >= kStuckSeconds) {
    end_.stuck = true;
    end_.stuckAt = "unchanged for " + std::to_string(static_cast<int>(now - impl_->lookSince)) +
                   " game seconds: " + std::string(enumName(g.state)) + (g.lockSwap ? " locked" : "") + ", moves " +
                   std::to_string(g.moveLeft) + ", score " + std::to_string(g.score) + ", targets left " +
                   std::to_string(look[4]) + " " + std::to_string(look[5]) + " " + std::to_string(look[6]) + " " +
                   std::to_string(look[7]);
  }
}

namespace {
bool waitsForPlayer(const itemGrid& g) {
  if (g.state != GAME_STATE::WAITING_USER_SWAP || g.lockSwap || g.Settling()) return false;
  for (auto& n : g.nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && (p->destroying || p->dropping)) return false;
  return true;
}
}  // namespace

bool Session::waitForPlayer() {
  tc::Engine& e = *impl_->engine;
  itemGrid* g = impl_->board;
  // A game of a hundred moves with every animation is well under this.
  constexpr double kCapSeconds = 1200;
  while (e.time().time - impl_->startTime < kCapSeconds) {
    // The end popups open with the board in OPENING_POPUP; looking for them is dear, so only
    // then, and only every few frames.
    const bool looked = g->state == GAME_STATE::OPENING_POPUP && e.time().frameCount % 8 == 0;
    const bool won = looked && findOpenPopup(e, "WinPopup(Clone)") != nullptr;
    if (won || (looked && findOpenPopup(e, "LosePopup(Clone)"))) {
      end_.ended = true;
      end_.won = won;
      end_.score = g->score;
      if (!won) end_.movesLeft = 0;
      end_.gameSeconds = e.time().time - impl_->startTime;
      return false;
    }
    if (end_.stuck) break;
    if (waitsForPlayer(*g) && g->moveLeft > 0 && g->AnyTargetLeft()) return true;
    step();
  }
  if (end_.stuck) {
    end_.ended = true;
    end_.won = false;
    end_.score = g->score;
    end_.gameSeconds = e.time().time - impl_->startTime;
    return false;
  }
  end_.ended = true;
  end_.won = false;
  end_.score = g->score;
  end_.gameSeconds = e.time().time - impl_->startTime;
  end_.stuck = true;
  end_.stuckAt = "ran past the time cap of " + std::to_string(static_cast<int>(kCapSeconds)) + " game seconds";
  tc::logWarning("balance: a game ran past its time cap");
  return false;
}

BoardView Session::view() const {
  const itemGrid& g = *impl_->board;
  const StageLoader& sl = *StageLoader::instance;
  BoardView v;
  v.rows = g.rows();
  v.columns = g.columns();
  v.cells.resize(static_cast<size_t>(v.rows * v.columns));
  for (int i = 0; i < v.rows; ++i)
    for (int j = 0; j < v.columns; ++j) {
      Node* n = g.GetNode(i, j);
      Cell& c = v.cells[static_cast<size_t>(i * v.columns + j)];
      if (!n) continue;
      c.playable = n->CanStoreItem();
      c.passThrough = n->tile && n->tile->type == TILE_TYPE::PASS_THROUGH;
      c.waffle = n->waffle ? static_cast<int>(n->waffle->type) : 0;
      c.cage = static_cast<bool>(n->cage);
      Item* p = n->item.get();
      if (!p || p->destroying) continue;
      const ITEM_TYPE t = p->type;
      c.color = p->color;
      c.matchable = p->Matchable();
      c.movable = p->Movable();
      if (Item::IsCookie(t))
        c.kind = Kind::Plain;
      else if (Item::IsColumnBreaker(t))
        c.kind = Kind::Column;
      else if (Item::IsRowBreaker(t))
        c.kind = Kind::Row;
      else if (Item::IsBombBreaker(t))
        c.kind = Kind::Bomb;
      else if (Item::IsXBreaker(t))
        c.kind = Kind::Cross;
      else if (t == ITEM_TYPE::ITEM_COLORCONE)
        c.kind = Kind::Rainbow;
      else if (Item::IsMarshmallow(t))
        c.kind = Kind::Crate;
      else if (Item::IsChocolate(t)) {
        c.kind = Kind::Mine;
        c.mineLayers = static_cast<int>(t) - static_cast<int>(ITEM_TYPE::MINE_1_LAYER) + 1;
      } else if (Item::IsRockCandy(t))
        c.kind = Kind::Lego;
      else if (Item::IsGingerbread(t))
        c.kind = Kind::Rocket;
      else if (Item::IsCollectible(t))
        c.kind = Kind::Collectible;
    }
  for (int slot = 1; slot <= 4; ++slot) {
    Target& t = v.targets[slot - 1];
    t.kind = static_cast<int>(sl.targetType(slot));
    t.amount = sl.targetAmount(slot);
    t.color = sl.targetColor(slot);
    t.left = g.TargetLeft(slot);
  }
  v.moveLeft = g.moveLeft;
  v.score = g.score;
  v.exitColumns = sl.collectibleCollectColumnMarkers;
  v.exitCells = sl.collectibleCollectNodeMarkers;
  v.colors = sl.usingColors;
  return v;
}

void Session::idle(int frames) {
  for (int k = 0; k < frames && !end_.stuck; ++k) step();
}

void Session::tap(int i, int j) {
  tc::Engine& e = *impl_->engine;
  itemGrid& g = *impl_->board;
  tc::Vec2 screen = e.worldToScreen(g.transform().transformPoint(g.NodeLocalPosition(i, j)));
  e.input().press(screen);
  step();
  e.input().release(screen);
  step();
  ++end_.taps;
}

bool Session::useBooster(BoosterKind kind, int i, int j) {
  itemGrid& g = *impl_->board;
  const BOOSTER_TYPE type = kind == BoosterKind::Hammer   ? BOOSTER_TYPE::SINGLE_BREAKER
                            : kind == BoosterKind::Column ? BOOSTER_TYPE::COLUMN_BREAKER
                            : kind == BoosterKind::Row    ? BOOSTER_TYPE::ROW_BREAKER
                                                          : BOOSTER_TYPE::RAINBOW_BREAKER;
  Node* n = g.GetNode(i, j);
  if (!n || !n->item || !g.PressBooster(type) || !g.ArmBooster(type)) return false;
  const int before = g.moveLeft;
  tap(i, j);
  --end_.taps;                            // a booster's tap is no move
  if (g.booster != BOOSTER_TYPE::NONE) {  // the piece did not take it (a rainbow on a non-plain piece)
    g.DisarmBooster();
    return false;
  }
  return g.moveLeft == before;
}

bool Session::keepPlaying(int moves) {
  itemGrid& g = *impl_->board;
  if (!end_.ended || end_.won || end_.stuck || !g.KeepPlaying(moves)) return false;
  closePopup(*impl_->engine, "LosePopup(Clone)");
  end_.ended = false;
  return true;
}

int Session::starScore(int star) const {
  const StageLoader& sl = *StageLoader::instance;
  return star == 1 ? sl.score_Star_1 : star == 2 ? sl.score_Star_2 : sl.score_Star_3;
}

bool readLevelPicture(const std::filesystem::path& file, LevelPicture& out, std::string* error) {
  StageLoader loader;
  if (!loader.LoadLevelFile(file, 1)) {
    if (error) *error = loader.lastError();
    return false;
  }
  out = LevelPicture{};
  out.rows = loader.row;
  out.columns = loader.column;
  const size_t n = static_cast<size_t>(out.rows * out.columns);
  const std::vector<int>& colours = loader.usingColors;
  for (size_t k = 0; k < n; ++k) {
    const TILE_TYPE t = loader.tileLayerData[k];
    const bool cell = t == TILE_TYPE::LIGHT_TILE || t == TILE_TYPE::DARD_TILE;
    out.tile.push_back(t == TILE_TYPE::LIGHT_TILE  ? Configuration::LightTilePrefab()
                       : t == TILE_TYPE::DARD_TILE ? Configuration::DarkTilePrefab()
                                                   : std::string());
    const int layers = static_cast<int>(loader.breakableLayerData[k]);
    out.waffle.push_back(cell && layers > 0 ? Configuration::wafflePath(layers) : std::string());
    // Random pieces drawn in the level's colours, the same picture every time.
    const uint32_t hash = static_cast<uint32_t>(k + 1) * 2654435761u;
    const int colour = colours.empty() ? 1 : colours[(hash >> 16) % colours.size()];
    const ITEM_TYPE item = loader.itemLayerData[k];
    std::string path;
    if (item == ITEM_TYPE::ITEM_RAMDOM)
      path = Configuration::itemPath(colour);
    else if (item == ITEM_TYPE::ROCKET_RANDOM)
      path = Configuration::rocketPath(colour);
    else if (item == ITEM_TYPE::ROCK_CANDY_RANDOM)
      path = "Prefabs/Collectable Items/lego_box_generic";
    else if (item != ITEM_TYPE::NONE)
      path = Configuration::PathForItem(item);
    out.item.push_back(cell ? path : std::string());
    out.cage.push_back(cell && loader.lockLayerData[k] == LOCK_TYPE::LOCK_1 ? "Prefabs/Collectable Items/Locked" : "");
  }
  out.colors = loader.usingColors;
  out.moves = loader.moves;
  out.label = loader.targetlbl;
  return true;
}

}  // namespace balance
