#pragma once
// What the board reports as it plays. The board knows no screen: the level screens, the sound
// and the leaderboard subscribe to these events, which are raised at the moment the thing
// happens, in the frame the player sees it (the rules' own events, turned into signals).
#include <optional>
#include <string>

#include "board_types.h"
#include "tc/signal.h"
#include "tc/types.h"

// A piece (or the waffle or cage it broke) counted toward target slot `slot`, and how the
// marker that carries it to the target panel looks.
struct TargetCollected {
  int slot = 0;        // 1..4
  std::string name;    // "Flying Cookie" ...
  std::string sprite;  // picture resource of the marker
  tc::Vec3 from{};     // world point it leaves from
  float scale = 1;     // waffles and cages fly a little smaller
  int flight = 0;      // the rules' flight of this marker (itemGrid::FlightProgress)
};

// What a destroyed piece of this kind counts toward, and how its marker is named and drawn.
struct MarkerKind {
  TARGET_TYPE target = TARGET_TYPE::NONE;
  std::string name;    // "Flying Cookie" ...
  std::string sprite;  // picture resource of the marker
};
std::optional<MarkerKind> MarkerKindFor(ITEM_TYPE type);

struct BoardEvents {
  // A sound operation of the sound manager ("CookieCrushAudio").
  tc::Signal<const char*> sound;
  // A move was spent (by a tap or by the bonus phase); moves left after it.
  tc::Signal<int> moveSpent;
  // Extra moves were given after a lost level; moves left now.
  tc::Signal<int> movesGranted;
  // The score went up; the new score.
  tc::Signal<int> scoreChanged;
  // A destroyed piece earned points (raised just before scoreChanged); where it stood.
  tc::Signal<tc::Vec3, int> pieceScored;
  tc::Signal<const TargetCollected&> targetCollected;
  // The marker of flight `flight` reached its slot `slot`: the slot's amount goes down on screen.
  tc::Signal<int, int> targetLanded;
  // A breaker or rainbow piece went off.
  tc::Signal<ITEM_TYPE> specialFired;
  // A pass has settled and play goes on; the breakers and rainbow pieces set off since the
  // player's tap.
  tc::Signal<int> passSettled;
  tc::Signal<BoardNotice> noticeShown;
  tc::Signal<BoardNotice> noticeHidden;
  // Play may go on and the tutorial is on: its next page instead of the hint search.
  tc::Signal<> tutorialTurn;
  // The armed booster did its work: disarmed, and one fewer owned.
  tc::Signal<BOOSTER_TYPE> boosterUsed;
  // An armed booster's effect starts on the piece it was aimed at.
  tc::Signal<BOOSTER_TYPE> boosterFired;
  // The result is saved (stars and all); the win popup's turn.
  tc::Signal<> levelWon;
  tc::Signal<> levelLost;
  // A won level's number and score, for the leaderboard.
  tc::Signal<int, int> levelResult;
};
