#pragma once
// The tutorial overlay of a scene: it owns the page on show and the level's step counter. The
// level's screens know it through its base class (Show at the board's tutorial turn, where the
// hint search would start; Hide and BoosterPressed from the booster flows); the map asks for
// its page with the message "ShowOnMap".
#include <string>
#include <vector>

#include "popup.h"
#include "r_help.h"  // the level screens' view of the overlay
#include "tc/coroutine.h"
#include "tc/object.h"

namespace shell {

// A popup that opens over the page on show (a booster's shop the page's button opened, the
// pause) takes the screen: the page steps aside until it is closed, then comes back. A page on
// aiming a booster comes back only if the booster is armed; otherwise it waits for the next
// press on the booster. The back key puts the page on show away, as its own button does.
class R_Help final : public ::R_Help, public BackKeyOverlay {
 public:
  void awake() override;
  void start() override;
  void update() override;
  void onMessage(std::string_view message) override;
  bool TakeBack(tc::Engine& engine) override;

  void Show() override;
  void Hide() override;
  void ShowOnMap() override;
  void SelfDisactive() override;
  void BoosterPressed(int level) override;

  // Creates the page under `parent`, names it, scales it to 1 and makes it the page on show.
  tc::GameObject* OpenPage(int level, int step, bool begin, tc::GameObject* parent);

 private:
  int MovesLeft() const;
  // The free booster offer opens as play begins; the page waits under it until it is closed,
  // so the page never covers the offer's buttons.
  tc::Task ShowAfterOffer();
  bool waitingForOffer = false;
  int movesAtPage = -1;  // the board's moves when the page on show came up
  // Popups with buttons open when the page came up: it teaches them. Any other steps over it.
  std::vector<tc::Ref<tc::GameObject>> popupsUnder;
  bool waitingUnderPopup = false;
  bool PopupOverPage() const;
  // A page on aiming an armed booster whose booster is not armed (its shop closed unbought).
  bool AimsNoArmedBooster() const;
  static int Level();
  static bool Passed(int level);
};

// Whether this run shows tutorial pages (Configuration.tutorialPages; on in the game).
bool tutorialPagesOn();

}  // namespace shell
