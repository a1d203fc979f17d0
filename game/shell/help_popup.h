#pragma once
// A tutorial page: the card with its text and picture, the arrow, the "next" and "skip"
// buttons, and the mask that keeps the board from taking touches meant for the page. The mask
// leaves a window over the place the page points at when the player is meant to touch it.
#include <memory>
#include <optional>

#include "tc/object.h"
#include "tc/ui.h"
#include "tutorial_pages.h"

class R_HelpPopup : public tc::Component {
 public:
  tc::Ref<tc::GameObject> arrow;  // may be empty
  tc::Ref<tc::GameObject> card;
  tc::Ref<tc::GameObject> frame;     // the ring around the window
  tc::Ref<tc::UIRect> maskParts[4];  // above, below, left and right of the window
  HelpAim aim = HelpAim::NONE;
  bool twoArrows = false;

  void start() override;
  void update() override;
  // Places the mask, window, arrow and card again, for a page shown again after waiting.
  void Relayout();

  // Bound to the page's buttons and mask.
  void NextDown();
  void NextUp();
  void SkipDown();
  void SkipUp();
  void MaskDown();
  void MaskUp();

  // Where the page points, in world units, with the half size of the thing pointed at; empty
  // when that thing is not on the screen now.
  struct Spot {
    tc::Vec3 centre;
    tc::Vec2 half;
    bool window;                        // the player is meant to touch it through the mask
    std::shared_ptr<tc::Sprite> piece;  // the picture of the piece there, for a page about any group
  };
  std::optional<Spot> FindSpot(int nth = 0) const;

 private:
  void Layout();
  void AnimateArrow(tc::GameObject* go);
  int windowSpot_ = 0;  // which spot the window opens on (FindSpot's nth)
};

// Builds the page prefab for one table entry.
void buildHelpPage(tc::GameObject& root, const HelpPage& page);
void registerHelpPrefabs(tc::Engine& engine);

// The centre on screen of the "next" button of the page on show, for a player who reads it.
std::optional<tc::Vec2> helpPageButtonOnScreen(tc::Engine& engine);
