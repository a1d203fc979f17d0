#pragma once
// How pieces move without moving: a shake for a tap that clears nothing, the glow and pulse
// that mark breakers and rainbow pieces, the hint's glow and the oven's chosen piece. All only
// change how a piece is drawn (its sprite's
// offset and size, a halo behind it), never its position, collider or anything the board reads.
#include "tc/object.h"

class Item;

class PieceShake : public tc::Component {
 public:
  static constexpr float kSeconds = 0.36f;
  static constexpr float kAmplitude = 0.09f;  // world units
  // Starts (or restarts) the shake of a piece.
  static void Start(Item& piece);
  void update() override;

 private:
  float elapsed_ = 0;
};

class SpecialPulse : public tc::Component {
 public:
  static constexpr float kPeriodSeconds = 1.1f;
  static constexpr float kGrow = 0.06f;  // the piece breathes between 1 and 1 + kGrow
  // Gives a piece its glow when its kind is special, and takes it away when it no longer is.
  static void Refresh(Item& piece);
  static bool IsSpecial(const Item& piece);
  void update() override;

  // A child of the piece, so it falls, shrinks and goes with it.
  tc::Ref<tc::GameObject> glow;
};

// A piece that calls for attention: a bright halo behind it and a beat in its size. The hint
// gives one to every piece of the group it suggests, until the hint is taken away; the oven
// gives a steady one, in its own colour, to the piece it has chosen to swap.
class PieceHighlight : public tc::Component {
 public:
  enum class Kind { HINT, CHOSEN };
  static constexpr float kPeriodSeconds = 0.7f;
  static constexpr float kHintGrow = 0.16f;   // the hinted piece beats up to 1 + kHintGrow
  static constexpr float kChosenGrow = 0.2f;  // the chosen piece stands lifted, and breathes
  static constexpr float kFadeSeconds = 0.15f;
  static constexpr float kGlowSize = 1.75f;  // cells: the halo shows well past the piece
  static void Start(Item& piece, Kind kind);
  // Fades out (nothing when the piece has none of that kind).
  static void Stop(Item& piece, Kind kind);
  static bool Showing(const Item& piece, Kind kind);
  void update() override;

  tc::Ref<tc::GameObject> glow;

 private:
  Kind shownKind_ = Kind::HINT;
  float elapsed_ = 0;
  float fadingFrom_ = -1;  // when it began to fade; negative while it shows
};
