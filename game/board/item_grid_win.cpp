// The end of a won level: the bonus phase that turns the moves left into breakers and fires
// every special piece, and storing the result.
#include <cmath>

#include "configuration.h"
#include "item_grid.h"
#include "level_result.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {
constexpr float kPoll = 0.1f;
constexpr float kStarFlight = 0.2f;
// Far more rounds than any board needs; a piece that never goes away must not hold the win.
constexpr int kMaxFiringRounds = 2000;

StageLoader* level() { return StageLoader::instance.get(); }

bool isSpecial(const Item* p) { return p && (Item::IsBreaker(p->type) || p->type == ITEM_TYPE::ITEM_COLORCONE); }
}  // namespace

// Draws without repeats by removing each pick from the candidates. Asking for 5 with 3 cookies on
// the board gives those 3, and a number of 0 or less gives an empty list.
std::vector<Item*> itemGrid::GetRandomItems(int number) {
  std::vector<Item*> candidates, out;
  for (const auto& n : nodes)
    if (Item* p = n ? n->item.get() : nullptr; p && p->IsCookie() && p->node) candidates.push_back(p);
  while (static_cast<int>(out.size()) < number && !candidates.empty()) {
    const auto k = static_cast<size_t>(engine().random().range(0, static_cast<int>(candidates.size())));
    out.push_back(candidates[k]);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return out;
}

std::vector<Item*> itemGrid::GetAllSpecialItems() const {
  std::vector<Item*> out;
  for (const auto& n : nodes)
    if (Item* p = n ? n->item.get() : nullptr; isSpecial(p)) out.push_back(p);
  return out;
}

// The counter is read again after each wait, so it must outlive the task. The callers here pass
// members of the board.
tc::Task itemGrid::settleCounter(const WorkCount* counter) {
  while (counter->count() > 0) co_await tc::wait::seconds(kPoll);
  co_await tc::wait::endOfFrame();
}

tc::Task itemGrid::flyStar(tc::Vec3 to) {
  tc::Vec3 from = transform().position();
  if (tc::GameObject* counter = movesCounter_.get()) from = counter->transform().position();
  tc::GameObject* star = engine().createObject("StarGold");
  auto* sr = star->addComponent<tc::SpriteRenderer>();
  sr->sprite = engine().resources().sprite(Configuration::StarGold());
  sr->size = tc::Vec2{0.8f, 0.8f};
  sr->sortingOrder = 20;
  star->transform().setPosition(from);
  // The star may be destroyed by others between frames, so it is reached through a reference that
  // is tested after each wait.
  tc::Ref<tc::GameObject> ref = star;
  float elapsed = 0;
  while (elapsed < kStarFlight) {
    co_await tc::wait::nextFrame();
    elapsed += engine().time().deltaTime;
    const float t = elapsed / kStarFlight;
    // The last frame may overshoot; clamping ends the flight on the target. Halfway, at 0.5, the
    // bulge is 1 and shifts the star by (1, 1) from the straight line.
    const float tc01 = tc::clamp01(t);
    // An arc that bulges up and to the right on its way to the piece.
    const float bulge = std::sin(3.14159265f * tc01);
    if (tc::GameObject* s = ref.get())
      s->transform().setPosition(from + (to - from) * tc01 + tc::Vec3{1, 1, 0} * bulge);
  }
  if (tc::GameObject* s = ref.get()) engine().destroy(s);
}

tc::Task itemGrid::PreWinAutoPlay() {
  ++preWinAutoPlays;
  HideHint();
  dropTime_ = 1;
  // Leaving WAITING_USER_SWAP at once shuts out touches and keeps passes that end during the
  // notice from deciding the level again.
  state_ = GAME_STATE::OPENING_POPUP;
  co_await tc::wait::seconds(0.5f);
  events.noticeShown(BoardNotice::COMPLETED);
  playSound("PopupCompletedAudio");
  co_await tc::wait::seconds(1.0f);
  events.noticeHidden(BoardNotice::COMPLETED);
  co_await tc::wait::seconds(0.5f);

  // In this state passes only settle and damageNeighbours does nothing, so explosions of the bonus
  // phase leave neighbouring blockers to the direct hits.
  state_ = GAME_STATE::PRE_WIN_AUTO_PLAYING;
  // Held as references because a drawn piece can vanish while earlier stars are in flight. Such a
  // piece is skipped and costs no move.
  std::vector<tc::Ref<Item>> drawn;
  for (Item* p : GetRandomItems(moveLeft)) drawn.emplace_back(p);
  for (auto& ref : drawn) {
    Item* p = ref.get();
    if (!p) continue;
    // The next type has to be chosen before Destroy, which runs only after the star has landed.
    p->SetRandomNextType();
    p->nextSound = false;
    moveLeft_ -= 1;
    events.moveSpent(moveLeft);
    tc::Task star = flyStar(p->transform().position());
    co_await star;
    if (Item* q = ref.get()) q->Destroy(false);
    co_await tc::wait::seconds(0.1f);
  }
  co_await tc::wait::seconds(0.5f);

  // Each round fires one random special, waits for the destruction, drops and waits again, so the
  // next round picks from the settled board. With no special left, a full pass runs, and the loop
  // ends only if that pass made no new one.
  for (int round = 0; round < kMaxFiringRounds; ++round) {
    std::vector<Item*> specials = GetAllSpecialItems();
    if (!specials.empty()) {
      Item* p = specials[static_cast<size_t>(engine().random().range(0, static_cast<int>(specials.size())))];
      // A rainbow piece first starts the clear of a random level colour; its Destroy follows.
      if (p->type == ITEM_TYPE::ITEM_COLORCONE)
        if (StageLoader* sl = level()) p->DestroyItemsSameColor(sl->RandomColor());
      p->Destroy(false);
      tc::Task a = settleCounter(&destroying_);
      co_await a;
      Drop();
      tc::Task b = settleCounter(&dropping_);
      co_await b;
      continue;
    }
    tc::Task pass = DestroyMatchesPass();
    co_await pass;
    if (!GetAllSpecialItems().empty()) continue;
    tc::Task a = settleCounter(&destroying_);
    co_await a;
    tc::Task b = settleCounter(&dropping_);
    co_await b;
    co_await tc::wait::seconds(0.5f);
    break;
  }

  state_ = GAME_STATE::OPENING_POPUP;
  // Stored before EndWon so that star_ is set when the win is announced.
  SaveLevelInfo();
  playSound("PopupWinAudio");
  EndWon();
  SetSaveAndDataBase();
}

// Without a loaded stage nothing is stored and star_ keeps its value.
void itemGrid::SaveLevelInfo() {
  StageLoader* sl = level();
  if (!sl) return;
  star_ = SaveLevelResult(sl->Stage, score);
}

void itemGrid::SetSaveAndDataBase() {
  StageLoader* sl = level();
  events.levelResult(sl ? sl->Stage : 0, score);
}

void itemGrid::UpdateScoreTargets() {
  StageLoader* sl = level();
  if (!sl) return;
  for (int slot = 1; slot <= 4; ++slot)
    if (sl->targetType(slot) == TARGET_TYPE::SCORE) {
      // Floored at 0 because AnyTargetLeft takes any nonzero count as open: a target of 1000 with
      // a score of 1200 must give 0, not -200.
      const int left = sl->targetAmount(slot) - score;
      targetSlot(slot) = left > 0 ? left : 0;
    }
}
