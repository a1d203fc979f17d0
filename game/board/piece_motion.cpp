/*
 * Animates pieces through their sprite's draw offset and draw scale, so their place on the board
 * is untouched. Each effect is a component that is added to a piece on first use and then kept,
 * switched on and off as needed. The static methods set its state and update draws from it frame
 * by frame. The pulse and the highlight would both write the draw scale, so the highlight leaves
 * it alone on special pieces.
 */
#include "piece_motion.h"

#include <cmath>

#include "board_prefabs.h"
#include "configuration.h"
#include "item.h"
#include "item_grid.h"
#include "tc/components.h"
#include "tc/engine.h"

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kShakeHz = 11;
// The halo is a little bigger than the cell so it shows around the piece's outline.
constexpr float kGlowSize = 1.5f;

tc::SpriteRenderer* rendererOf(tc::Component& c) { return c.gameObject()->getComponent<tc::SpriteRenderer>(); }

// The colour each family's halo takes; the rainbow piece glows white.
tc::Color glowColour(int colour) {
  switch (colour) {
    case 1:
      return tc::Color::rgba8(120, 190, 255);
    case 2:
      return tc::Color::rgba8(120, 255, 150);
    case 3:
      return tc::Color::rgba8(255, 180, 90);
    case 4:
      return tc::Color::rgba8(220, 150, 255);
    case 5:
      return tc::Color::rgba8(255, 130, 150);
    case 6:
      return tc::Color::rgba8(255, 240, 120);
    default:
      return tc::Color::rgba8(255, 255, 255);
  }
}
}  // namespace

void PieceShake::Start(Item& piece) {
  auto* shake = piece.gameObject()->getComponent<PieceShake>();
  if (!shake) shake = piece.gameObject()->addComponent<PieceShake>();
  // A shake already running starts over from full strength instead of adding a second one.
  shake->elapsed_ = 0;
  shake->setEnabled(true);
}

void PieceShake::update() {
  tc::SpriteRenderer* sr = rendererOf(*this);
  elapsed_ += engine().time().deltaTime;
  if (!sr || elapsed_ >= kSeconds) {
    // The offset is cleared before the component switches off, or the picture would stay where the
    // last frame drew it.
    if (sr) sr->drawOffset = {};
    setEnabled(false);
    return;
  }
  // A side-to-side "no" that dies down.
  const float fade = 1 - elapsed_ / kSeconds;
  sr->drawOffset = {kAmplitude * fade * std::sin(kTwoPi * kShakeHz * elapsed_), 0};
}

bool SpecialPulse::IsSpecial(const Item& piece) {
  return Item::IsBreaker(piece.type) || piece.type == ITEM_TYPE::ITEM_COLORCONE;
}

// Must run again whenever a piece's type changes: it starts the pulse on a special piece,
// recolours its halo, and puts a piece that is no longer special back to normal size.
void SpecialPulse::Refresh(Item& piece) {
  auto* pulse = piece.gameObject()->getComponent<SpecialPulse>();
  if (!IsSpecial(piece)) {
    if (pulse) {
      if (tc::GameObject* g = pulse->glow.get()) g->setActive(false);
      if (tc::SpriteRenderer* sr = rendererOf(*pulse)) sr->drawScale = 1;
      pulse->setEnabled(false);
    }
    return;
  }
  tc::Engine& e = piece.engine();
  if (!pulse) pulse = piece.gameObject()->addComponent<SpecialPulse>();
  // The halo is built once and only hidden afterwards, so a piece that turns special again reuses
  // it.
  if (!pulse->glow) {
    tc::GameObject* g = e.createObject("Glow", piece.gameObject());
    auto* sr = g->addComponent<tc::SpriteRenderer>();
    sr->sprite = e.resources().sprite(Configuration::SpecialGlow());
    sr->sortingOrder = board_sorting::kPiece - 1;
    sr->size = tc::Vec2{kGlowSize, kGlowSize};
    pulse->glow = g;
  }
  tc::GameObject* g = pulse->glow.get();
  g->setActive(true);
  if (auto* sr = g->getComponent<tc::SpriteRenderer>()) {
    sr->color = glowColour(Item::ColorOf(piece.type));
    if (tc::SpriteRenderer* own = rendererOf(piece)) sr->clipWorld = own->clipWorld;
  }
  pulse->setEnabled(true);
}

void SpecialPulse::update() {
  // Every special piece breathes in step, as one board.
  const auto t = static_cast<float>(std::fmod(engine().time().time, static_cast<double>(kPeriodSeconds)));
  // The wave runs between 0 and 1, so the scale goes from 1 to 1 + kGrow and never below the
  // normal size. The halo's alpha moves between 0.55 and 1.
  const float wave = 0.5f + 0.5f * std::sin(kTwoPi * t / kPeriodSeconds);
  if (tc::SpriteRenderer* sr = rendererOf(*this)) sr->drawScale = 1 + kGrow * wave;
  if (tc::GameObject* g = glow.get())
    if (auto* sr = g->getComponent<tc::SpriteRenderer>()) {
      sr->color.a = 0.55f + 0.45f * wave;
      sr->drawScale = 0.92f + 0.16f * wave;
    }
}

namespace {
constexpr const char* kHighlightName = "Highlight";
}  // namespace

void PieceHighlight::Start(Item& piece, Kind kind) {
  auto* h = piece.gameObject()->getComponent<PieceHighlight>();
  // The oven's choice outranks a hint on the same piece.
  if (h && h->enabled() && h->shownKind_ == Kind::CHOSEN && h->fadingFrom_ < 0 && kind == Kind::HINT) return;
  tc::Engine& e = piece.engine();
  if (!h) h = piece.gameObject()->addComponent<PieceHighlight>();
  if (!h->glow) {
    tc::GameObject* g = e.createObject(kHighlightName, piece.gameObject());
    auto* sr = g->addComponent<tc::SpriteRenderer>();
    sr->sprite = e.resources().sprite(Configuration::SpecialGlow());
    sr->sortingOrder = board_sorting::kPiece - 1;
    sr->size = tc::Vec2{kGlowSize, kGlowSize};
    h->glow = g;
  }
  if (auto* sr = h->glow->getComponent<tc::SpriteRenderer>()) {
    // Gold for a hint; the oven's choice in the booster's hot orange.
    sr->color = kind == Kind::HINT ? tc::Color::rgba8(255, 214, 70) : tc::Color::rgba8(255, 140, 30);
    if (tc::SpriteRenderer* own = rendererOf(piece)) sr->clipWorld = own->clipWorld;
    // Starts invisible; update raises the alpha with the envelope, so the halo does not flash at
    // full strength first.
    sr->color.a = 0;
  }
  h->glow->setActive(true);
  // Worked out before the fields below are overwritten. A repeated Start of the same kind keeps
  // its elapsed time, so the beat runs on without a jump.
  const bool restart = !h->enabled() || h->shownKind_ != kind || h->fadingFrom_ >= 0;
  h->shownKind_ = kind;
  if (restart) h->elapsed_ = 0;
  h->fadingFrom_ = -1;
  h->setEnabled(true);
}

void PieceHighlight::Stop(Item& piece, Kind kind) {
  auto* h = piece.gameObject()->getComponent<PieceHighlight>();
  if (!h || !h->enabled() || h->shownKind_ != kind || h->fadingFrom_ >= 0) return;
  // Only notes when the fade began; update does the fading and switches the component off. A
  // negative value means no fade, and a second Stop does not restart one.
  h->fadingFrom_ = h->elapsed_;
}

// Turns false as soon as the fade begins, even though the halo can still be seen for a moment.
bool PieceHighlight::Showing(const Item& piece, Kind kind) {
  const auto* h = piece.gameObject()->getComponent<PieceHighlight>();
  return h && h->enabled() && h->shownKind_ == kind && h->fadingFrom_ < 0;
}

void PieceHighlight::update() {
  elapsed_ += engine().time().deltaTime;
  const float in = tc::clamp01(elapsed_ / kFadeSeconds);
  const float out = fadingFrom_ < 0 ? 1 : 1 - tc::clamp01((elapsed_ - fadingFrom_) / kFadeSeconds);
  // The product avoids a jump when Stop comes early: halfway through the fade-in it is 0.5 times
  // 1, and it reaches 0 one kFadeSeconds later.
  const float envelope = in * out;
  auto* item = gameObject()->getComponent<Item>();
  // A hint is for a board that waits: once a tap is being played it goes.
  if (shownKind_ == Kind::HINT && fadingFrom_ < 0 && item)
    if (itemGrid* board = item->board.get(); board && board->lockSwap) fadingFrom_ = elapsed_;
  // A special piece breathes by itself; its size is left to its own pulse.
  const bool ownPulse = item && SpecialPulse::IsSpecial(*item);
  tc::SpriteRenderer* sr = rendererOf(*this);
  // The envelope is also 0 at the very start, so the fade test keeps a new highlight from ending
  // on its first frame.
  if (envelope <= 0 && fadingFrom_ >= 0) {
    if (tc::GameObject* g = glow.get()) g->setActive(false);
    if (sr && !ownPulse) sr->drawScale = 1;
    setEnabled(false);
    return;
  }
  // A beat: quick swell, slower fall, so the eye catches it even at the edge of the board.
  const float phase = std::fmod(elapsed_, kPeriodSeconds) / kPeriodSeconds;
  // The squared sine is 0 at both ends of a period, 0.5 at a quarter and 1 in the middle.
  const float beat = std::pow(std::sin(3.14159265f * phase), 2.f);
  // A hinted piece returns to normal size between beats, while a chosen one keeps at least three
  // quarters of its growth and so stays lifted.
  const float grow = shownKind_ == Kind::HINT ? kHintGrow * beat : kChosenGrow * (0.75f + 0.25f * beat);
  if (sr && !ownPulse) sr->drawScale = 1 + grow * envelope;
  if (tc::GameObject* g = glow.get())
    if (auto* gs = g->getComponent<tc::SpriteRenderer>()) {
      gs->color.a = envelope * (shownKind_ == Kind::HINT ? 0.75f + 0.25f * beat : 0.85f + 0.15f * beat);
      gs->drawScale = 0.85f + 0.3f * beat;
    }
}
