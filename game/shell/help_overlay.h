#pragma once
// The tutorial overlay of a scene: it owns the page on show and the level's step counter. The
// board knows it through its base class (Show where the hint search would start, Hide from the
// booster flows); the map asks for its page with the message "ShowOnMap".
#include <string>

#include "r_help.h"  // the board's view of the overlay
#include "tc/object.h"

namespace shell {

class R_Help final : public ::R_Help {
 public:
  void awake() override;
  void start() override;
  void onMessage(std::string_view message) override;

  void Show() override;
  void Hide() override;
  void ShowOnMap() override;
  void SelfDisactive() override;

  // Creates the page under `parent`, names it, scales it to 1 and makes it the page on show.
  tc::GameObject* OpenPage(int level, int step, bool begin, tc::GameObject* parent);

 private:
  int MovesLeft() const;
  int movesAtPage = -1;  // the board's moves when the page on show came up
  static int Level();
  static bool Passed(int level);
};

// Whether this run shows tutorial pages (Configuration.tutorialPages; on in the game).
bool tutorialPagesOn();

}  // namespace shell
