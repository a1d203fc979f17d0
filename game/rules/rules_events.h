#pragma once
// What the board reports as it plays: one ordered list of events, each stamped with the frame it
// happened in. A screen plays them (pictures, sounds, popups); a bot or a server reads them.
#include <cstdint>

#include "board_types.h"
#include "rules_math.h"

namespace rules {

using PieceId = uint32_t;  // 0: no piece

// How a destruction or a tap looks; the view picks the picture.
enum class Effect : uint8_t {
  PIECE_BURST,    // a piece of `color` bursts (a plain piece, a rocket toy, a lego box, a caged piece)
  MINE_BURST,     // a toy mine loses a layer
  CRATE_BURST,    // a breakable box breaks
  STRIPED,        // the flash of a column, row or X breaker of `color`, in front of the board
  STRIPE_BEAM,    // a beam of `color` across the board through `at`, turned by `degrees`
  BOMB_BURST,     // a bomb breaker of `color` goes off, in front of the board
  RAINBOW_BURST,  // a rainbow piece goes off, in front of the board
  GLOW,           // a piece caught by a colour clear or the whole-board sweep
};

enum class EventKind : uint8_t {
  // --- the level
  SOUND,              // `sound`: the sound manager's operation ("CookieCrushAudio")
  MOVE_SPENT,         // `value`: moves left (a tap's move, or one turned into a breaker by the bonus)
  MOVES_GRANTED,      // `value`: moves left after a lost level was given more
  PIECE_SCORED,       // `piece` at `at` earned `value` points (raised just before SCORE_CHANGED)
  SCORE_CHANGED,      // `value`: the score
  TARGET_COLLECTED,   // slot `value` went down by one; `flight` carries it to the panel from `at`.
                      // `target` says what: a piece of kind `type` and `color`, a waffle layer
                      // (WAFFLE), a cage (LOCK) or a collectible of number `color` (COLLECTIBLE)
  MARKER_LANDED,      // `flight` reached slot `value`
  SPECIAL_FIRED,      // a breaker or rainbow piece of kind `type` went off
  PASS_SETTLED,       // a pass settled and play goes on; `value`: specials set off since the tap
  NOTICE_SHOWN,       // `notice` goes up
  NOTICE_HIDDEN,      // `notice` comes down
  TUTORIAL_TURN,      // play may go on and the tutorial is on: its next page, not the hint
  BOOSTER_USED,       // the armed `booster` did its work: disarmed, and one fewer owned
  BOOSTER_FIRED,      // the armed `booster` starts on the piece it was aimed at
  PRE_LEVEL_BOOSTER,  // pre-level `booster` spent (`value` 1) or kept for want of a plain piece (0)
  LEVEL_SAVED,        // a won level's result: `value` stars for the score (the player's data is saved)
  LEVEL_WON,          // the win popup's turn
  LEVEL_LOST,         // the lose popup's turn
  LEVEL_RESULT,       // a won level's score `value`, for the leaderboard
  PROBLEM,            // `sound` holds a line for the log (an error when `value` is 1)
  // --- pieces and cells, for the view
  PIECE_MADE,       // `piece` of kind `type` made in cell `cell`, standing at `at`
  PIECE_CHANGED,    // `piece` is now of kind `type` and colour `color`
  PIECE_MOVED,      // `piece` now belongs to cell `cell` (it falls there by its own motion)
  DESTROY_STARTED,  // `piece` starts to shrink away
  PIECE_REMOVED,    // `piece` is gone (its destruction completed)
  BOUNCED,          // a tap on `piece` cleared nothing: it shakes "no"
  EFFECT,           // `effect` of `color` at `at` (`degrees` for a beam)
  WAFFLE_CHANGED,   // cell `cell` has `value` waffle layers now
  CAGE_BROKEN,      // the cage of cell `cell` is gone
  OVEN_MARKED,      // cell `cell` is highlighted for the oven (`value` 1) or no longer (0)
  HINT_SHOWN,       // `piece` (and `other`, when not 0) wiggle as the hint; every other piece stops
  HINT_HIDDEN,      // `piece` stops wiggling
  BOARD_SLIDE,      // the board slides out of view (`value` 1) or back (0), over `seconds`
  STAR_FLIGHT,      // a star flies from the moves counter to `at` in `seconds`
};

struct Event {
  EventKind kind = EventKind::SOUND;
  int64_t frame = 0;  // the board's frame it happened in
  PieceId piece = 0;
  PieceId other = 0;
  int cell = -1;  // board order i * columns + j
  int value = 0;
  int color = 0;
  int flight = 0;
  ITEM_TYPE type = ITEM_TYPE::NONE;
  TARGET_TYPE target = TARGET_TYPE::NONE;
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  BoardNotice notice = BoardNotice::TARGETS;
  Effect effect = Effect::PIECE_BURST;
  Vec3 at{};
  float seconds = 0;
  float degrees = 0;
  const char* sound = "";
};

}  // namespace rules
