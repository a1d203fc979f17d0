#pragma once
// The board without a pointer: a cursor on one cell, moved by the arrow keys (or a pad), and a
// key that taps the cell under it as a finger would, queued like a finger's tap while the board
// still plays a move. It has the keys whenever the board takes taps and no button is focused;
// the ring is drawn by the engine's focus, so one ring style serves the board and the buttons.
#include "tc/input.h"
#include "tc/object.h"

class itemGrid;

class BoardCursor : public tc::Component {
 public:
  tc::Ref<itemGrid> board;
  int i = 0, j = 0;

  void start() override;
  void update() override;
  void onDestroy() override;

  // The board would take a tap from the keys now (or keep one for its next turn).
  bool ClaimsKeys() const;
  void Key(tc::NavKey key);
};
