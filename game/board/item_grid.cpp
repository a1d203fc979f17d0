// The board's scene: its cells and layers made from the level, the rules started on it and run
// one frame per engine frame, taps turned into the rules' commands, pictures kept where the
// rules say the pieces are.
#include "item_grid.h"

#include <algorithm>

#include "board_cursor.h"
#include "configuration.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
StageLoader* level() { return StageLoader::instance.get(); }

template <class T>
T layerValue(const std::vector<T>& layer, int order) {
  return order >= 0 && static_cast<size_t>(order) < layer.size() ? layer[static_cast<size_t>(order)] : T{};
}
}  // namespace

// --- calls into the rules

itemGrid::RulesCall::RulesCall(itemGrid& g, bool catchUp) : g_(g), outer_(!g.inRulesCall_), catchUp_(catchUp) {
  if (!outer_) return;
  g_.inRulesCall_ = true;
  tc::Engine& e = g_.engine();
  if (g_.model_.started() && e.time().frameCount > g_.rulesFrame_) {
    g_.model_.beginFrame(e.time().deltaTime);
    g_.rulesFrame_ = e.time().frameCount;
  }
  const tc::Random::State s = e.random().state();
  g_.model_.setRandomState({{s.s[0], s.s[1]}});
}

itemGrid::RulesCall::~RulesCall() {
  if (!outer_) return;
  const rules::Random::State s = g_.model_.randomState();
  g_.engine().random().setState({{s.s[0], s.s[1]}});
  g_.inRulesCall_ = false;
  // Whoever reads the pictures next finds them as the rules stand.
  if (catchUp_) g_.syncPictures();
}

void itemGrid::onRulesEvent(void* self, const rules::Event& e) {
  auto& g = *static_cast<itemGrid*>(self);
  // What the screens do on a signal may draw from the game's generator: it is the rules' while
  // they run, so it goes back and forth around each event.
  tc::Random& random = g.engine().random();
  const rules::Random::State before = g.model_.randomState();
  random.setState({{before.s[0], before.s[1]}});
  g.play(e);
  const tc::Random::State after = random.state();
  g.model_.setRandomState({{after.s[0], after.s[1]}});
}

namespace {
// Made once the board's first pieces are: the frame's taps run after every screen made before
// them has had its frame (as when each piece ran its own tap).
class BoardTaps : public tc::Component {
 public:
  tc::Ref<itemGrid> board;
  void update() override {
    if (itemGrid* g = board.get()) g->RunTaps();
  }
};
}  // namespace

// --- lifecycle

void itemGrid::awake() {
  StageLoader* sl = level();
  if (!sl) {
    tc::logError("Board: no StageLoader in the scene");
    return;
  }
  // Stage 0 is taken as nothing loaded yet; a stage already chosen is kept. This runs in awake so
  // that start finds the moves, targets and layers ready.
  if (sl->Stage == 0) sl->LoadLevel(true);
}

void itemGrid::start() {
  StageLoader* sl = level();
  Configuration* cfg = Configuration::instance.get();
  StageLevel levelData = sl ? static_cast<const StageLevel&>(*sl) : StageLevel{};
  const rules::Settings settings = cfg ? cfg->RulesSettings() : rules::Settings{};
  const rules::PreLevelBoosters boosters = cfg ? cfg->ChosenPreLevelBoosters() : rules::PreLevelBoosters{};
  makeScene();
  model_.setListener(&itemGrid::onRulesEvent, this);
  model_.hostSteps(&itemGrid::onRulesStep, this);
  // The scene plays every event as it comes; none is kept.
  model_.recordEvents(false);
  model_.logCommands(&commandLog_);
  tc::Engine& e = engine();
  const tc::Random::State s = e.random().state();
  recordStart_.levelDigest = sl ? sl->fileDigest : proof::Digest{};
  recordStart_.seed = {{s.s[0], s.s[1]}};
  recordStart_.boosters = boosters;
  rulesFrame_ = e.time().frameCount;
  inRulesCall_ = true;
  // Every level starts its fixed ticks in the same phase, the one of a level opened in the
  // second frame of a fresh game, whatever ran in the engine before: a level played after
  // others is the game a fresh process plays, and a game posted from it replays.
  model_.start(levelData, settings, boosters, {{s.s[0], s.s[1]}}, rules::StartClock::Level(e.time().deltaTime));
  const rules::Random::State after = model_.randomState();
  e.random().setState({{after.s[0], after.s[1]}});
  inRulesCall_ = false;
  gameObject()->addComponent<BoardTaps>()->board = this;
  gameObject()->addComponent<BoardCursor>()->board = this;
  // The chosen boosters are spent on this level.
  if (cfg) {
    cfg->beginRainbow = false;
    cfg->beginBombBreaker = false;
  }
  // Every picture the board may show is loaded while the level opens, so no frame of play
  // waits for a file.
  tc::Resources& res = e.resources();
  for (const std::string& path : Configuration::BoardResourcePaths()) {
    res.sprite(path);
    if (path.rfind("Effects/", 0) == 0 || path.rfind("Stripes/", 0) == 0)
      for (int k = 0; k < 8; ++k) res.sprite(path + "/" + std::to_string(k));
  }
}

void itemGrid::update() {
  if (!model_.started()) return;
  RulesCall call(*this, false);
  inputStep();
  model_.runFixedTicks();
}

void itemGrid::RunTaps() {
  if (!model_.started()) return;
  RulesCall call(*this, false);
  model_.runTaps();
}

void itemGrid::lateUpdate() {
  if (!model_.started()) return;
  RulesCall call(*this);
  model_.runAnimationPhase();
}

void itemGrid::onRulesStep(void* self, rules::StepId id) {
  auto& g = *static_cast<itemGrid*>(self);
  g.startCoroutine(g.stepTurns(id));
}

tc::Task itemGrid::stepTurns(rules::StepId id) {
  {
    RulesCall call(*this, false);
    model_.resumeStep(id);  // its first step, at once, as a sequence started from another
  }
  for (;;) {
    const rules::WaitKind kind = model_.stepWait(id);
    if (kind == rules::WaitKind::None) co_return;
    if (kind == rules::WaitKind::FixedTick) {
      // The rules run their fixed ticks themselves (marker flights): wait until that is over.
      co_await tc::wait::until([this, id] { return model_.stepWait(id) != rules::WaitKind::FixedTick; });
      continue;
    }
    const bool endOfFrame = kind == rules::WaitKind::EndOfFrame;
    if (endOfFrame)
      co_await tc::wait::endOfFrame();
    else
      co_await tc::wait::until([this, id] { return model_.stepDue(id); });
    // Past this frame's animations, the pictures catch up at once.
    RulesCall call(*this, endOfFrame);
    model_.resumeStep(id);
  }
}

proof::GameRecord itemGrid::Record() const {
  return proof::recordOf(recordStart_.levelDigest, recordStart_.seed, recordStart_.boosters, commandLog_);
}

void itemGrid::onMessage(std::string_view message) {
  // Other messages are ignored.
  if (message == "CheckHint") Hint();
}

// --- geometry

int itemGrid::levelRows() const {
  StageLoader* sl = level();
  // Without a loader the size is 0 by 0, so createNodes makes no cells and the layer loops have
  // nothing to walk.
  return sl ? sl->row : 0;
}

int itemGrid::levelColumns() const {
  StageLoader* sl = level();
  return sl ? sl->column : 0;
}

int itemGrid::rows() const { return model_.started() ? model_.rows() : levelRows(); }
int itemGrid::columns() const { return model_.started() ? model_.columns() : levelColumns(); }

tc::Vec3 itemGrid::NodeLocalPosition(int i, int j) const {
  // As the rules place a cell's centre, float for float.
  const rules::Vec3 first{-(columns() - 1) * NodeSize() * 0.5f, (rows() - 1) * NodeSize() * 0.5f - 1, 0};
  return {first.x + j * NodeSize(), first.y - i * NodeSize(), 0};
}

tc::Rect itemGrid::BoardWorldRect() {
  const float half = NodeSize() * 0.5f;
  // Cell positions are centres, so half a cell is added outwards to reach the board's corner.
  const tc::Vec3 topLeft = transform().transformPoint(NodeLocalPosition(0, 0) + tc::Vec3(-half, half, 0));
  const tc::Vec3 bottomRight =
      transform().transformPoint(NodeLocalPosition(rows() - 1, columns() - 1) + tc::Vec3(half, -half, 0));
  // The rectangle starts at its lower left corner, with width and height positive as long as the
  // board is not flipped.
  return {topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
}

// World position of the first piece at or below row i in column j. The scan ends when GetNode
// finds no cell, and zero then stands for no piece.
tc::Vec3 itemGrid::ColumnFirstItemPosition(int i, int j) const {
  for (int r = i;; ++r) {
    Node* n = GetNode(r, j);
    if (!n) return tc::Vec3::zero();
    if (Item* piece = n->item.get()) return piece->transform().position();
  }
}

tc::Vec3 itemGrid::toWorld(rules::Vec3 at) const { return transform().transformPoint({at.x, at.y, at.z}); }

Item* itemGrid::pictureOf(rules::PieceId id) const { return id < pictures_.size() ? pictures_[id].get() : nullptr; }

Item* itemGrid::ItemAtScreen(tc::Vec2 screen) const {
  tc::Vec3 world = engine().screenToWorld(screen);
  tc::Collider2D* hit = engine().overlapPoint(world.xy());
  return hit ? hit->gameObject()->getComponent<Item>() : nullptr;
}

// --- the scene's cells and layers

namespace {
// Makes a cell's layer object at the cell's position; null when its resource is missing.
tc::GameObject* place(itemGrid& g, Node& n, const std::string& path, const char* name, tc::Vec3 offset = {}) {
  tc::GameObject* go = g.engine().instantiate(path, n.gameObject());
  if (!go) return nullptr;
  go->name = name;
  // The object is a child of the node but gets board coordinates; this works because createNodes
  // does not move the nodes away from the board's origin.
  go->transform().setLocalPosition(g.NodeLocalPosition(n.i, n.j) + offset);
  return go;
}
}  // namespace

void itemGrid::makeScene() {
  StageLoader* sl = level();
  const int R = levelRows(), C = levelColumns();
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < C; ++j) {
      std::string name = "Node " + std::to_string(i * C + j);
      tc::GameObject* go = engine().instantiate(Configuration::NodePrefab(), gameObject());
      if (!go) go = engine().createObject(name, gameObject());
      go->name = name;
      Node* n = go->getComponent<Node>();
      if (!n) n = go->addComponent<Node>();
      n->grid = this;
      n->i = i;
      n->j = j;
      nodes.emplace_back(n);
    }
  for (auto& ref : nodes) {
    Node* n = ref.get();
    const TILE_TYPE type = sl ? layerValue(sl->tileLayerData, n->OrderOnBoard()) : TILE_TYPE::NONE;
    const std::string path = type == TILE_TYPE::LIGHT_TILE  ? Configuration::LightTilePrefab()
                             : type == TILE_TYPE::DARD_TILE ? Configuration::DarkTilePrefab()
                                                            : Configuration::NoneTilePrefab();
    tc::GameObject* go = place(*this, *n, path, "Tile");
    if (!go) {
      // The board still needs its cells' kinds to play, art or not.
      go = engine().createObject("Tile", n->gameObject());
      go->transform().setLocalPosition(NodeLocalPosition(n->i, n->j));
    }
    Tile* t = go->getComponent<Tile>();
    if (!t) t = go->addComponent<Tile>();
    t->type = type;
    t->node = n;
    n->tile = t;
  }
  for (auto& ref : nodes)
    if (Tile* t = ref->tile.get()) t->SetBorder();
  if (!sl) return;
  for (auto& ref : nodes) {
    Node* n = ref.get();
    const WAFFLE_TYPE type = layerValue(sl->breakableLayerData, n->OrderOnBoard());
    if (type == WAFFLE_TYPE::NONE) continue;
    tc::GameObject* go = place(*this, *n, Configuration::wafflePath(static_cast<int>(type)), "Waffle");
    if (!go) continue;
    Waffle* w = go->getComponent<Waffle>();
    if (!w) w = go->addComponent<Waffle>();
    w->type = type;
    w->node = n;
    n->waffle = w;
  }
  for (auto& ref : nodes)
    if (ref->CanStoreItem()) place(*this, *ref, Configuration::Mask(), "Mask");
  for (auto& ref : nodes) {
    Node* n = ref.get();
    if (layerValue(sl->lockLayerData, n->OrderOnBoard()) != LOCK_TYPE::LOCK_1) continue;
    tc::GameObject* go = place(*this, *n, Configuration::Lock1(), "Lock");
    if (!go) continue;
    Cage* c = go->getComponent<Cage>();
    if (!c) c = go->addComponent<Cage>();
    c->type = LOCK_TYPE::LOCK_1;
    c->node = n;
    n->cage = c;
  }
  bool collectibles = false;
  for (int slot = 1; slot <= 4; ++slot) collectibles = collectibles || sl->targetType(slot) == TARGET_TYPE::COLLECTIBLE;
  if (!collectibles) return;
  // The boxes where collectibles leave the board.
  for (int column : sl->collectibleCollectColumnMarkers)
    if (Node* n = GetNode(R - 1, column); n && n->CanStoreItem())
      place(*this, *n, Configuration::CollectibleBox(), "Box", {0, -0.76f, 0});
  const auto& marked = sl->collectibleCollectNodeMarkers;
  for (auto& ref : nodes)
    if (std::find(marked.begin(), marked.end(), ref->OrderOnBoard()) != marked.end())
      place(*this, *ref, Configuration::CollectibleBox(), "Box", {0, -0.76f, 0});
}

// --- the pictures follow the rules

void itemGrid::syncPictures() {
  if (shown_.size() < pictures_.size()) shown_.resize(pictures_.size());
  for (rules::PieceId id : model_.PieceIds()) {
    if (id >= shown_.size()) continue;  // no picture
    const rules::Piece* p = model_.PieceById(id);
    Shown& s = shown_[id];
    if (s.valid && s.type == p->type && s.color == p->color && s.next == p->next && s.effect == p->effect &&
        s.destroying == p->destroying && s.dropping == p->dropping && s.position == p->position && s.scale == p->scale)
      continue;
    Item* it = pictureOf(id);
    if (!it) continue;
    s = {true, p->type, p->next, p->color, p->effect, p->destroying, p->dropping, p->position, p->scale};
    it->type = p->type;
    it->color = p->color;
    it->next = p->next;
    it->effect = p->effect;
    it->destroying = p->destroying;
    it->dropping = p->dropping;
    tc::Transform& tr = it->transform();
    const tc::Vec3 at{p->position.x, p->position.y, p->position.z};
    if (!(tr.localPosition() == at)) tr.setLocalPosition(at);
    const tc::Vec3 scale{p->scale, p->scale, p->scale};
    if (!(tr.localScale() == scale)) tr.setLocalScale(scale);
  }
  const std::vector<rules::Cell>& cells = model_.Cells();
  shownInCell_.resize(nodes.size(), kNoneShown);
  for (size_t k = 0; k < nodes.size() && k < cells.size(); ++k) {
    if (shownInCell_[k] == cells[k].item) continue;
    shownInCell_[k] = cells[k].item;
    Node* n = nodes[k].get();
    Item* shown = pictureOf(cells[k].item);
    if (n && n->item.get() != shown) n->item = shown;
  }
  hintItems.clear();
  for (rules::PieceId id : model_.HintPieces())
    if (Item* it = pictureOf(id)) hintItems.emplace_back(it);
}
