// Everything the bot knows of the board's insides is read or done here. Games of its own play
// on the board's rules alone (no engine, nothing drawn); a session on a window's engine plays
// the play scene shown there.
#include "board_adapter.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include "board_model.h"
#include "board_scene.h"
#include "configuration.h"
#include "item_grid.h"
#include "popup.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace balance {

struct Session::Impl {
  std::vector<std::filesystem::path> roots;
  // A game of its own: the rules, the level files read once each, the tunables read once.
  std::unique_ptr<rules::Board> rules;
  std::map<std::filesystem::path, StageLevel> levels;
  std::optional<rules::Settings> settings;
  // A session on someone else's engine (a window) plays the play scene open there.
  tc::Engine* engine = nullptr;
  std::function<void()> frame;
  itemGrid* board = nullptr;

  double startTime = 0;
  bool wasRegenerating = false;
  bool targetsMet = false;
  // The board's counters at their last change, for the stuck watch: compared every frame, so
  // plain numbers (state, lock, moves, score, four targets).
  std::array<int, 8> lastLook{};
  double lookSince = 0;

  double now() const { return rules ? rules->clock().time : engine->time().time; }
  // The rules played: a game's own, or those the window's board plays.
  const rules::Board& model() const { return rules ? *rules : board->rules(); }
};

// No engine is made here: open() builds one for each game, so only the roots are kept.
Session::Session(std::vector<std::filesystem::path> resourceRoots) : impl_(std::make_unique<Impl>()) {
  impl_->roots = std::move(resourceRoots);
}

Session::Session(tc::Engine& engine, std::function<void()> frame) : impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  impl_->frame = std::move(frame);
}

Session::~Session() = default;

namespace {
void startWatching(Session::Impl& s) {
  s.startTime = s.now();
  s.wasRegenerating = false;
  s.targetsMet = false;
  s.lastLook.fill(-1);
  s.lookSince = s.startTime;
}

// The tunables as the game's configuration holds them: its built-in values with the tunables
// file of the first resource folder that has one over them.
rules::Settings readSettings(const std::vector<std::filesystem::path>& roots) {
  Configuration cfg;
  for (const auto& root : roots)
    for (const char* ext : {".json", ".txt", ""}) {
      const std::filesystem::path file = root / (std::string(Configuration::tunablesResource) + ext);
      std::ifstream in(file);
      if (!in) continue;
      std::stringstream text;
      text << in.rdbuf();
      std::string why;
      if (!cfg.ApplyTunables(text.str(), &why)) tc::logWarning("balance: " + file.string() + ": " + why);
      return cfg.RulesSettings();
    }
  return cfg.RulesSettings();
}
}  // namespace

bool Session::openHere(int stage, std::string* error) {
  if (!impl_->engine) {
    if (error) *error = "no engine to play on";
    return false;
  }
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
  impl_->board = nullptr;
  impl_->frame();
  tc::GameObject* go = e.find("Board");
  impl_->board = go ? go->getComponent<itemGrid>() : nullptr;
  if (!impl_->board) {
    if (error) *error = "no play scene with a board is open";
    return false;
  }
  end_ = GameEnd{};
  startWatching(*impl_);
  return true;
}

bool Session::open(const std::filesystem::path& levelFile, int stage, uint64_t seed, int movesOverride,
                   std::string* error, Begin begin) {
  if (impl_->frame) {
    if (error) *error = "a session on someone else's engine plays the scene open there (attach)";
    return false;
  }
  auto found = impl_->levels.find(levelFile);
  if (found == impl_->levels.end()) {
    StageLoader loader;
    if (!loader.LoadLevelFile(levelFile, stage)) {
      if (error) *error = loader.lastError();
      return false;
    }
    found = impl_->levels.emplace(levelFile, static_cast<const StageLevel&>(loader)).first;
  }
  if (!impl_->settings) impl_->settings = readSettings(impl_->roots);
  StageLevel level = found->second;
  level.Stage = stage;
  if (movesOverride > 0) level.moves = movesOverride;
  impl_->rules = std::make_unique<rules::Board>();
  // Nothing reads the events: the bot looks at the board itself.
  impl_->rules->recordEvents(false);
  // A game starts as every level of the game does, so the driver commands printed for it replay it.
  rules::PreLevelBoosters boosters;
  boosters.fiveMoves = begin.fiveMoves;
  boosters.rainbow = begin.rainbow;
  boosters.bombBreaker = begin.bomb;
  impl_->rules->start(level, *impl_->settings, boosters, rules::Random(seed).state(), rules::StartClock::Level());
  impl_->rules->finishFrame();
  end_ = GameEnd{};
  startWatching(*impl_);
  return true;
}

namespace {
// What a frame shows of the board: the same counters on the rules and on the scene's board.
void observe(Session::Impl& s, GameEnd& end, const rules::Board& g) {
  const bool regenerating = g.state == GAME_STATE::NO_MATCHES_REGENERATING;
  if (regenerating && !s.wasRegenerating) ++end.recolours;
  s.wasRegenerating = regenerating;
  // The bonus phase after the targets fires every special piece at once; that is no cascade.
  if (!s.targetsMet) end.longestCascade = std::max(end.longestCascade, g.specialsFiredThisMove);
  if (!s.targetsMet && !g.AnyTargetLeft()) {
    s.targetsMet = true;
    end.movesLeft = g.moveLeft;
  }
}

void watch(Session::Impl& s, GameEnd& end, const rules::Board& g, double stuckSeconds) {
  const std::array<int, 8> look = {static_cast<int>(g.state), g.lockSwap ? 1 : 0, g.moveLeft,      g.score,
                                   g.TargetLeft(1),           g.TargetLeft(2),    g.TargetLeft(3), g.TargetLeft(4)};
  const double now = s.now();
  if (look != s.lastLook) {
    s.lastLook = look;
    s.lookSince = now;
  } else if (!end.stuck && now - s.lookSince >= stuckSeconds) {
    end.stuck = true;
    end.stuckAt = "unchanged for " + std::to_string(static_cast<int>(now - s.lookSince)) +
                  " game seconds: " + std::string(enumName(g.state)) + (g.lockSwap ? " locked" : "") + ", moves " +
                  std::to_string(g.moveLeft) + ", score " + std::to_string(g.score) + ", targets left " +
                  std::to_string(look[4]) + " " + std::to_string(look[5]) + " " + std::to_string(look[6]) + " " +
                  std::to_string(look[7]);
  }
}
}  // namespace

void Session::step() {
  if (impl_->rules)
    impl_->rules->frame();
  else
    impl_->frame();
  if (!impl_->rules && !impl_->board) return;
  observe(*impl_, end_, impl_->model());
  watchStuck();
}

void Session::watchStuck() { watch(*impl_, end_, impl_->model(), kStuckSeconds); }

namespace {
// The end popups open with the board in OPENING_POPUP; the window's play scene is looked at for
// them every few frames (looking is dear), and a game of its own is ended at the same frames.
constexpr int kEndLookFrames = 8;
}  // namespace

bool Session::waitForPlayer() {
  // A game of a hundred moves with every animation is well under this.
  constexpr double kCapSeconds = 1200;
  auto finish = [this](bool won, int score) {
    end_.ended = true;
    end_.won = won;
    end_.score = score;
    end_.gameSeconds = impl_->now() - impl_->startTime;
  };
  while (impl_->now() - impl_->startTime < kCapSeconds) {
    if (impl_->rules) {
      const rules::Board& g = *impl_->rules;
      // The rules' frame 0 is the scene's first frame.
      const bool looked = g.state == GAME_STATE::OPENING_POPUP && (g.clock().frame + 1) % kEndLookFrames == 0;
      if (looked && g.Ended()) {
        if (!g.Won()) end_.movesLeft = 0;
        finish(g.Won(), g.score);
        return false;
      }
      if (end_.stuck) break;
      if (g.WaitsForPlayer() && g.moveLeft > 0 && g.AnyTargetLeft()) return true;
    } else {
      tc::Engine& e = *impl_->engine;
      const rules::Board& g = impl_->model();
      const bool looked = g.state == GAME_STATE::OPENING_POPUP && e.time().frameCount % kEndLookFrames == 0;
      const bool won = looked && findOpenPopup(e, "WinPopup(Clone)") != nullptr;
      if (won || (looked && findOpenPopup(e, "LosePopup(Clone)"))) {
        if (!won) end_.movesLeft = 0;
        finish(won, g.score);
        return false;
      }
      if (end_.stuck) break;
      if (g.WaitsForPlayer() && g.moveLeft > 0 && g.AnyTargetLeft()) return true;
    }
    step();
  }
  finish(false, impl_->model().score);
  if (!end_.stuck) {
    end_.stuck = true;
    end_.stuckAt = "ran past the time cap of " + std::to_string(static_cast<int>(kCapSeconds)) + " game seconds";
    tc::logWarning("balance: a game ran past its time cap");
  }
  return false;
}

namespace {
BoardView rulesView(const rules::Board& g) {
  const StageLevel& sl = g.level();
  BoardView v;
  v.rows = g.rows();
  v.columns = g.columns();
  v.cells.resize(static_cast<size_t>(v.rows * v.columns));
  for (int i = 0; i < v.rows; ++i)
    for (int j = 0; j < v.columns; ++j) {
      const rules::Cell* n = g.GetNode(i, j);
      Cell& c = v.cells[static_cast<size_t>(i * v.columns + j)];
      if (!n) continue;
      c.playable = n->CanStoreItem();
      c.passThrough = n->tile == TILE_TYPE::PASS_THROUGH;
      c.waffle = static_cast<int>(n->waffle);
      c.cage = n->cage != LOCK_TYPE::NONE;
      const rules::Piece* p = g.PieceAt(i, j);
      if (!p || p->destroying) continue;
      const ITEM_TYPE t = p->type;
      c.color = p->color;
      c.matchable = rules::Matchable(t);
      c.movable = g.Movable(*p);
      if (rules::IsCookie(t))
        c.kind = Kind::Plain;
      else if (rules::IsColumnBreaker(t))
        c.kind = Kind::Column;
      else if (rules::IsRowBreaker(t))
        c.kind = Kind::Row;
      else if (rules::IsBombBreaker(t))
        c.kind = Kind::Bomb;
      else if (rules::IsXBreaker(t))
        c.kind = Kind::Cross;
      else if (t == ITEM_TYPE::ITEM_COLORCONE)
        c.kind = Kind::Rainbow;
      else if (rules::IsMarshmallow(t))
        c.kind = Kind::Crate;
      else if (rules::IsChocolate(t)) {
        c.kind = Kind::Mine;
        c.mineLayers = rules::MineLayers(t);
      } else if (rules::IsRockCandy(t))
        c.kind = Kind::Lego;
      else if (rules::IsGingerbread(t))
        c.kind = Kind::Rocket;
      else if (rules::IsCollectible(t))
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

}  // namespace

BoardView Session::view() const { return rulesView(impl_->model()); }

void Session::idle(int frames) {
  for (int k = 0; k < frames && !end_.stuck; ++k) step();
}

void Session::tap(int i, int j) {
  if (impl_->rules) {
    // A press for one frame, then the release: the tap is taken in the first.
    impl_->rules->TapCell(i, j);
    step();
    step();
  } else {
    tc::Engine& e = *impl_->engine;
    itemGrid& g = *impl_->board;
    tc::Vec2 screen = e.worldToScreen(g.transform().transformPoint(g.NodeLocalPosition(i, j)));
    e.input().press(screen);
    step();
    e.input().release(screen);
    step();
  }
  ++end_.taps;
}

bool Session::useBooster(BoosterKind kind, int i, int j) {
  const BOOSTER_TYPE type = kind == BoosterKind::Hammer   ? BOOSTER_TYPE::SINGLE_BREAKER
                            : kind == BoosterKind::Column ? BOOSTER_TYPE::COLUMN_BREAKER
                            : kind == BoosterKind::Row    ? BOOSTER_TYPE::ROW_BREAKER
                                                          : BOOSTER_TYPE::RAINBOW_BREAKER;
  const rules::Board& g = impl_->model();
  if (!g.PieceAt(i, j)) return false;
  if (impl_->rules) {
    rules::Board& r = *impl_->rules;
    if (r.PressBooster(type) != rules::Refusal::NONE || r.ArmBooster(type) != rules::Refusal::NONE) return false;
  } else if (!impl_->board->PressBooster(type) || !impl_->board->ArmBooster(type)) {
    return false;
  }
  const int before = g.moveLeft;
  tap(i, j);
  --end_.taps;                            // a booster's tap is no move
  if (g.booster != BOOSTER_TYPE::NONE) {  // the piece did not take it (a rainbow on a non-plain piece)
    if (impl_->rules)
      impl_->rules->DisarmBooster();
    else
      impl_->board->DisarmBooster();
    return false;
  }
  return g.moveLeft == before;
}

bool Session::keepPlaying(int moves) {
  if (!end_.ended || end_.won || end_.stuck) return false;
  if (impl_->rules) {
    if (impl_->rules->KeepPlaying(moves) != rules::Refusal::NONE) return false;
  } else {
    if (!impl_->board->KeepPlaying(moves)) return false;
    closePopup(*impl_->engine, "LosePopup(Clone)");
  }
  end_.ended = false;
  return true;
}

int Session::starScore(int star) const {
  const StageLevel& sl = impl_->model().level();
  return star == 1 ? sl.score_Star_1 : star == 2 ? sl.score_Star_2 : sl.score_Star_3;
}

// Uses a loader of its own and needs no scene or board. `out` is left untouched when the file does
// not load. The four lists get one entry for each cell, so index k means the same cell in all of
// them.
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
    // Only these two tiles make a cell. On any other, waffle, piece and cage are left empty even
    // if the file lists them.
    const bool cell = t == TILE_TYPE::LIGHT_TILE || t == TILE_TYPE::DARD_TILE;
    out.tile.push_back(t == TILE_TYPE::LIGHT_TILE  ? Configuration::LightTilePrefab()
                       : t == TILE_TYPE::DARD_TILE ? Configuration::DarkTilePrefab()
                                                   : std::string());
    const int layers = static_cast<int>(loader.breakableLayerData[k]);
    out.waffle.push_back(cell && layers > 0 ? Configuration::wafflePath(layers) : std::string());
    // Random pieces drawn in the level's colours, the same picture every time.
    const uint32_t hash = static_cast<uint32_t>(k + 1) * 2654435761u;
    // Picks by the upper half of the hash. With five colours, k = 0 gives 40503 % 5 = 3 and k = 1
    // gives 15470 % 5 = 0. A level without colours uses 1, which also avoids a division by zero.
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
