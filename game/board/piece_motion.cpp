/*
 * Animates pieces purely through their sprite renderers. PieceShake is started for one piece,
 * offsets its sprite for a short time and then switches itself off. SpecialPulse is attached or
 * put to sleep by Refresh according to the piece's type, and while enabled it scales the sprite
 * and the halo from the engine clock. Refresh has to run again whenever a piece's type changes,
 * since update does not look at the type.
 */
#include "piece_motion.h"

#include <cmath>

#include "board_prefabs.h"
#include "configuration.h"
#include "item.h"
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
  // The component is reused, so a second start during a shake begins it again from zero instead of
  // adding another.
  shake->elapsed_ = 0;
  shake->setEnabled(true);
}

void PieceShake::update() {
  tc::SpriteRenderer* sr = rendererOf(*this);
  elapsed_ += engine().time().deltaTime;
  if (!sr || elapsed_ >= kSeconds) {
    // The offset is cleared at the end, or the sprite would stay wherever the last frame left it.
    if (sr) sr->drawOffset = {};
    setEnabled(false);
    return;
  }
  // A side-to-side "no" that dies down.
  const float fade = 1 - elapsed_ / kSeconds;
  // Halfway, at 0.18 s, fade is 0.5 and the swing reaches at most 0.045 units. At 11 Hz, 0.36 s
  // holds about four swings.
  sr->drawOffset = {kAmplitude * fade * std::sin(kTwoPi * kShakeHz * elapsed_), 0};
}

bool SpecialPulse::IsSpecial(const Item& piece) {
  return Item::IsBreaker(piece.type) || piece.type == ITEM_TYPE::ITEM_COLORCONE;
}

void SpecialPulse::Refresh(Item& piece) {
  auto* pulse = piece.gameObject()->getComponent<SpecialPulse>();
  if (!IsSpecial(piece)) {
    if (pulse) {
      // The halo is hidden and kept, so a later Refresh can show it again without building a new
      // one. The scale goes back to 1 because update stops running.
      if (tc::GameObject* g = pulse->glow.get()) g->setActive(false);
      if (tc::SpriteRenderer* sr = rendererOf(*pulse)) sr->drawScale = 1;
      pulse->setEnabled(false);
    }
    return;
  }
  tc::Engine& e = piece.engine();
  if (!pulse) pulse = piece.gameObject()->addComponent<SpecialPulse>();
  if (!pulse->glow) {
    tc::GameObject* g = e.createObject("Glow", piece.gameObject());
    auto* sr = g->addComponent<tc::SpriteRenderer>();
    sr->sprite = e.resources().sprite(Configuration::SpecialGlow());
    // One step below the piece's order puts the halo behind it.
    sr->sortingOrder = board_sorting::kPiece - 1;
    sr->size = tc::Vec2{kGlowSize, kGlowSize};
    pulse->glow = g;
  }
  tc::GameObject* g = pulse->glow.get();
  g->setActive(true);
  if (auto* sr = g->getComponent<tc::SpriteRenderer>()) {
    // Set on each Refresh, since a reused halo may carry the colour of the piece's former type.
    sr->color = glowColour(Item::ColorOf(piece.type));
    if (tc::SpriteRenderer* own = rendererOf(piece)) sr->clipWorld = own->clipWorld;
  }
  pulse->setEnabled(true);
}

void SpecialPulse::update() {
  // Every special piece breathes in step, as one board.
  const auto t = static_cast<float>(std::fmod(engine().time().time, static_cast<double>(kPeriodSeconds)));
  // Runs from 0 to 1: at t = 0.275 s, a quarter of the period, it is 1 and the piece is drawn at
  // 1.06.
  const float wave = 0.5f + 0.5f * std::sin(kTwoPi * t / kPeriodSeconds);
  if (tc::SpriteRenderer* sr = rendererOf(*this)) sr->drawScale = 1 + kGrow * wave;
  if (tc::GameObject* g = glow.get())
    if (auto* sr = g->getComponent<tc::SpriteRenderer>()) {
      // The halo's opacity moves between 0.55 and 1, and its scale between 0.92 and 1.08.
      sr->color.a = 0.55f + 0.45f * wave;
      sr->drawScale = 0.92f + 0.16f * wave;
    }
}
