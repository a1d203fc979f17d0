#pragma once
// Zooms and moves the play scene's camera so the board fills the room the screens leave it:
// between the target panel above and the booster bar below, at any window size. Only the
// camera changes; the board keeps its world coordinates, so its play and the taps that reach
// a cell (they go through the same camera) are the same at every size.
#include "tc/object.h"
#include "tc/types.h"

class itemGrid;

class BoardFit : public tc::Component {
 public:
  tc::Ref<itemGrid> board;
  // The screens that bound the room: its top is the lower edge of `above`, its bottom the
  // upper edge of `below`.
  tc::Ref<tc::GameObject> above, below;
  // On a landscape screen the room is beside this element (the column of bars), the full height.
  tc::Ref<tc::GameObject> beside;

  // Refits when the screen's size changed since the last fit.
  void lateUpdate() override;
  void Fit();
  // The room in screen pixels (origin top-left), and the board's rectangle on screen.
  tc::Rect Room() const;
  tc::Rect BoardOnScreen() const;

 private:
  void layoutCanvas();
  int fittedW_ = 0, fittedH_ = 0;
};
