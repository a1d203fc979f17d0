#pragma once
// How pieces move without moving: a shake for a tap that clears nothing, and the glow and pulse
// that mark breakers and rainbow pieces. Both only change how a piece is drawn (its sprite's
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
