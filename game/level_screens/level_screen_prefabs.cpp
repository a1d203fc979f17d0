/*
 * Builds the play screen's popups in code, together with the target slot they share with the panel
 * above the board. Each popup builder fills an empty root with a panel, a Popup component and
 * widgets; the larger ones also add a controller, hand it the widgets it has to update and point
 * the buttons at its methods. registerLevelScreenPrefabs ties the builders to their resource
 * paths, and openers later refer to the popups by those paths. Positions are relative to the
 * parent, with y growing upwards.
 */
#include "level_screen_prefabs.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "coin_shop.h"
#include "core_kit/scene_transition.h"
#include "level_popups.h"
#include "popup.h"
#include "r_ui_leave_popup.h"
#include "r_ui_lose_popup.h"
#include "r_ui_settings_popup.h"
#include "r_ui_shop_popup_play.h"
#include "r_ui_target_popup.h"
#include "r_ui_win_popup.h"
#include "sound_switches.h"
#include "tc/engine.h"
#include "ui_build.h"

using namespace ui_build;

namespace {

// A green tick drawn once: the interface art has none.
std::shared_ptr<tc::Sprite> tickSprite() {
  // Drawn on the first call and kept, so all slots share one texture.
  static std::shared_ptr<tc::Sprite> sprite;
  if (sprite) return sprite;
  const int n = 64;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 0);
  // Distance from a pixel to the line segment from a to b. `t` is how far along the segment the
  // nearest point lies, held to 0..1 so that the ends come out round. For pixel (12, 48) and the
  // segment (12, 34) to (26, 48), t is 0.5, the nearest point is (19, 41) and the distance is
  // about 9.9: outside the tick. The two ends must differ, or the division is by zero.
  auto dist = [](float px_, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px_ - ax, wy = py - ay;
    float t = std::fmax(0, std::fmin(1, (wx * vx + wy * vy) / (vx * vx + vy * vy)));
    float dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The short and the long stroke meet at (26, 48); taking the smaller distance joins them
      // without a seam.
      float d = std::fmin(dist(x, y, 12, 34, 26, 48), dist(x, y, 26, 48, 53, 16));
      uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
      if (d < 8.5f) {  // dark rim
        p[0] = 20, p[1] = 90, p[2] = 20, p[3] = 255;
      }
      // Painted after the rim and over it: a pixel at distance 3 ends bright, one at 7 stays dark,
      // which leaves a rim 3 pixels wide. The other order would cover the bright part.
      if (d < 5.5f) {
        p[0] = 90, p[1] = 220, p[2] = 70, p[3] = 255;
      }
    }
  sprite = tc::Sprite::whole(tc::Texture::fromPixels(n, n, std::move(px)), "Tick");
  return sprite;
}

// Hands the same text back, so a label can be outlined and stored in one expression.
tc::Text* outlined(tc::Text* t) {
  t->outlineColor = kOutline;
  return t;
}

SceneTransition* addToMap(tc::GameObject& root) {
  auto* t = root.addComponent<SceneTransition>();
  level_popups::setToMap(*t);
  return t;
}

// Adds to the button's listeners rather than replacing them. The listener holds a plain pointer,
// so the button should belong to the popup it closes.
Popup* closeOnClick(tc::Button* b, Popup* popup) {
  b->addListener([popup] { popup->Close(); });
  return popup;
}

// "+5 Moves", "Targets done!", "No moves left" and the like: a short panel with one line.
void buildNotice(tc::GameObject& root, const std::string& title, const std::string& line) {
  panelRoot(root, {560, 260}, title);
  root.addComponent<Popup>();
  label(root, "Line", line, {0, -30}, {500, 100}, 44, kInk, true);
}

// Big outlined praise over the board; it dims nothing.
void buildPraise(tc::GameObject& root, const std::string& word, tc::Color color) {
  // There is no panelRoot here, so the word stands without a panel or a title behind it.
  root.addComponent<tc::UIRect>()->size = {640, 200};
  root.addComponent<Popup>()->backgroundColor = tc::Color(0, 0, 0, 0);
  tc::Text* t = label(root, "Word", word, {0, 0}, {640, 200}, 96, color, true);
  t->outlineColor = kOutline;
  // Otherwise the 640 x 200 text box would catch taps meant for the pieces under it.
  t->raycastTarget = false;
}

void buildTargetPopup(tc::GameObject& root) {
  panelRoot(root, {600, 440}, "Targets");
  root.addComponent<Popup>();
  auto* c = root.addComponent<R_UITargetPopup>();
  c->levelText = label(root, "LevelText", "Level", {0, 120}, {500, 60}, 44, kInk, true);
  for (int n = 1; n <= 4; ++n) {
    // The four slots are centred at x = -180, -60, 60 and 180, which leaves 20 units between slots
    // 100 wide. Their ticks are not handed on and stay hidden.
    TargetSlotParts s = buildTargetSlot(root, n, -180.0f + 120 * (n - 1), -5, 100);
    c->icons[n - 1] = s.icon;
    c->amounts[n - 1] = s.amount;
  }
  c->movesText = label(root, "MovesText", "", {0, -140}, {500, 56}, 38, kInk);
}

void buildWinPopup(tc::GameObject& root) {
  panelRoot(root, {620, 700}, "Well done!");
  root.addComponent<Popup>();
  auto* w = root.addComponent<R_UIWinPopup>();
  w->toMap = addToMap(root);
  w->levelText = label(root, "LevelText", "Level", {0, 250}, {500, 60}, 46, kInk, true);
  // Empty stars stay behind the gold ones that the show turns on.
  const tc::Vec2 starAt[3] = {{-160, 110}, {0, 140}, {160, 110}};
  const float starSize[3] = {130, 160, 130};
  // Pointers to the controller's three fields let one loop build and assign the stars.
  tc::Ref<tc::Image>* stars[3] = {&w->star1, &w->star2, &w->star3};
  // The gold star is a child of its empty one at offset 0 and of the same size, so it covers it
  // exactly and moves with it.
  for (int i = 0; i < 3; ++i) {
    tc::Image* back =
        picture(root, "StarBack" + std::to_string(i + 1), "UI/star_empty", starAt[i], {starSize[i], starSize[i]});
    *stars[i] = picture(*back->gameObject(), "Star" + std::to_string(i + 1), "UI/star_full", {0, 0},
                        {starSize[i], starSize[i]});
  }
  w->scoreText = label(root, "ScoreText", "Score: 0", {0, 0}, {520, 64}, 44, kInk, true);
  picture(root, "Coin", "UI/coin", {-45, -80}, {64, 64});
  w->bonusText = label(root, "BonusText", "0", {75, -80}, {180, 64}, 44, kInk, true);
  // The number starts at x = -15, next to the coin whose right edge is at -13, and longer numbers
  // grow away from it.
  w->bonusText->alignment = tc::TextAnchor::MiddleLeft;
  tc::Button* next = button(root, "NextButton", "Next", {110, -230}, {230, 100}, "UI/button_green", 42);
  // button() has already made the caption as a child, so it is looked up rather than built again;
  // the controller needs it to change the wording.
  w->buttonText = next->gameObject()->getComponentInChildren<tc::Text>();
  next->addListener([w] { w->NextButtonClick(); });
  tc::Button* replay = button(root, "RefreshButton", "Replay", {-130, -230}, {210, 100}, "UI/button_blue", 40);
  w->g_refresh = replay->gameObject();
  replay->addListener([w] { w->ReplayButtonClick(); });
}

void buildLosePopup(tc::GameObject& root) {
  panelRoot(root, {620, 800}, "Out of moves");
  root.addComponent<Popup>();
  auto* l = root.addComponent<R_UILosePopup>();
  l->toMap = addToMap(root);
  // What the level ended short of comes first: that is what the player wants to know.
  label(root, "MissedCaption", "Still to collect", {0, 304}, {520, 48}, 32, kInk, true);
  tc::Image* inset = picture(root, "MissedBack", "", {0, 212}, {520, 124});
  inset->color = tc::Color::rgba8(255, 236, 205);
  inset->raycastTarget = false;
  // The slots get a holder of their own, so their positions count from the middle of the inset and
  // not of the panel.
  tc::GameObject* missed = node(root, "Missed", {0, 212}, {520, 110});
  for (int n = 1; n <= 4; ++n) {
    // Same spacing as in the target popup but with slots 116 wide, so only 4 units lie between
    // neighbours.
    TargetSlotParts s = buildTargetSlot(*missed, n, -180.0f + 120 * (n - 1), 0, 116);
    l->missedIcons[n - 1] = s.icon;
    l->missedAmounts[n - 1] = s.amount;
  }

  picture(root, "Coin", "UI/coin", {-45, 112}, {56, 56});
  l->coinText = label(root, "CoinText", "0", {75, 112}, {180, 56}, 40, kInk, true);
  l->coinText->alignment = tc::TextAnchor::MiddleLeft;
  l->videoStatus = label(root, "Offer", "", {0, 55}, {560, 56}, 32, kInk);

  // Five more moves for coins, or for a video watched to its end: one or the other.
  tc::Button* keep = button(root, "KeepButton", "+5 Moves", {-85, -35}, {350, 110}, "UI/button_green", 40);
  // Moves the caption aside for the price. The coin covers x = 59 to 105 and the cost 105 to 171,
  // inside the button's half width of 175.
  besideIcon(keep, {-48, 4}, 200);
  picture(*keep->gameObject(), "Coin", "UI/coin", {82, 2}, {46, 46});
  l->keepCost = outlined(label(*keep->gameObject(), "KeepCost", "0", {138, 4}, {66, 56}, 34, kLight, true));
  keep->addListener([l] { l->KeepButtonClick(); });
  // The green button ends at x = 90 and this one runs from 95 to 285, so the pair just fits the
  // panel's half width of 310. Widening one means moving the other.
  tc::Button* video = button(root, "VideoMovesButton", "Free", {190, -35}, {190, 110}, "UI/button_blue", 38);
  besideIcon(video, {28, 4}, 105);
  picture(*video->gameObject(), "Video", "UI/video", {-52, 2}, {58, 58});
  // The controller gets the whole object, not just the Button, so the picture and caption go with
  // it when it is switched on or off.
  l->videoButton = video->gameObject();
  video->addListener([l] { l->VideoMovesButtonClick(); });

  tc::Button* skip = button(root, "SkipButton", "Skip level", {0, -160}, {460, 100}, "UI/button_blue", 40);
  // The same arrangement as on the +5 button: coin from 78 to 122, cost from 128 to 206, half
  // width 230.
  besideIcon(skip, {-64, 4}, 270);
  picture(*skip->gameObject(), "Coin", "UI/coin", {100, 2}, {44, 44});
  l->skipCost = outlined(label(*skip->gameObject(), "SkipCost", "0", {167, 4}, {78, 60}, 34, kLight, true));
  skip->addListener([l] { l->SkipButtonClick(); });
  l->skipButton = skip->gameObject();

  tc::Button* replay = button(root, "ReplayButton", "Replay", {-120, -290}, {210, 96}, "UI/button_blue", 38);
  replay->addListener([l] { l->ReplayButtonClick(); });
  tc::Button* exit = button(root, "ExitButton", "Map", {120, -290}, {210, 96}, "UI/button_red", 38);
  exit->addListener([l] { l->ExitButtonClick(); });
}

void buildShopPopup(tc::GameObject& root) {
  panelRoot(root, {560, 420}, "Coins");
  Popup* p = root.addComponent<Popup>();
  auto* s = root.addComponent<R_UIShopPopupPlay>();
  picture(root, "Coin", "UI/coin", {-50, 70}, {80, 80});
  s->coinAmount = label(root, "CoinAmount", "0", {95, 70}, {180, 80}, 56, kInk, true);
  s->coinAmount->alignment = tc::TextAnchor::MiddleLeft;
  label(root, "Line", "Not enough coins yet.\nWin levels to earn more!", {0, -30}, {500, 100}, 32, kInk);
  // Both ways out carry two listeners, one for the click sound and one that closes the popup. A
  // further button here needs the pair as well.
  tc::Button* ok = button(root, "OkButton", "OK", {0, -140}, {220, 96}, "UI/button_green", 40);
  ok->addListener([s] { s->ButtonClickAudio(); });
  closeOnClick(ok, p);
  tc::Button* close = closeButton(root, {250, 180});
  close->addListener([s] { s->ButtonClickAudio(); });
  closeOnClick(close, p);
}

void buildSettingsPopup(tc::GameObject& root) {
  panelRoot(root, {560, 640}, "Paused");
  root.addComponent<Popup>();
  auto* s = root.addComponent<R_UISettingsPopup>();
  s->toMap = addToMap(root);
  tc::Button* resume = button(root, "ResumeButton", "Resume", {0, 165}, {360, 104}, "UI/button_green", 44);
  resume->addListener([s] { s->CloseButtonClick(); });
  // The question opens as a popup of its own, through an opener placed on this root.
  s->leavePopup = addPopupOpener(root, level_popups::kLeave);
  tc::Button* replay = button(root, "ReplayButton", "Replay", {0, 40}, {360, 104}, "UI/button_blue", 44);
  // Replay and Map ask the same question; the flag is all that tells the controller which of the
  // two was wanted.
  replay->addListener([s] { s->AskToLeave(true); });
  tc::Button* map = button(root, "MapButton", "Map", {0, -85}, {360, 104}, "UI/button_red", 44);
  map->addListener([s] { s->AskToLeave(false); });
  // These two buttons are wired by the shared sound switches and not by this popup's controller.
  attachMusicSwitch(*button(root, "MusicButton", "Music: On", {-130, -215}, {240, 96}, "UI/button_green", 32));
  attachSoundSwitch(*button(root, "SoundButton", "Sound: On", {130, -215}, {240, 96}, "UI/button_green", 32));
  tc::Button* close = closeButton(root, {250, 290});
  close->addListener([s] { s->CloseButtonClick(); });
}

void buildLeavePopup(tc::GameObject& root) {
  // A little larger than the pause popup it opens over, so no part of that one (its title, its
  // close button, the player's picture at its corner) shows around the question.
  panelRoot(root, {600, 680}, "Leave?");
  root.addComponent<Popup>();
  auto* l = root.addComponent<R_UILeavePopup>();
  // Has to come after panelRoot, which builds the ribbon under these names; the result is used
  // without a test, so the names must stay in step. The controller keeps both the title and the
  // leave button's caption.
  l->title = root.transform().find("TitleRibbon/Title")->getComponent<tc::Text>();
  // The heart with its "-1": what leaving costs, before the words.
  picture(root, "Heart", "UI/heart", {-20, 140}, {130, 130});
  outlined(label(root, "LifeCost", "-1", {85, 110}, {110, 70}, 54, tc::Color::rgba8(240, 70, 90), true));
  label(root, "Line", "You will lose a life", {0, -10}, {520, 60}, 38, kInk, true);
  tc::Button* stay = button(root, "StayButton", "Stay", {-130, -180}, {220, 100}, "UI/button_green", 42);
  stay->addListener([l] { l->StayButtonClick(); });
  tc::Button* leave = button(root, "LeaveButton", "Leave", {130, -180}, {220, 100}, "UI/button_red", 42);
  l->leaveText = leave->gameObject()->getComponentInChildren<tc::Text>();
  leave->addListener([l] { l->LeaveButtonClick(); });
  // The corner cross gives the same answer as Stay, so closing the question does not count as
  // leaving.
  closeButton(root, {270, 310})->addListener([l] { l->StayButtonClick(); });
}

}  // namespace

TargetSlotParts buildTargetSlot(tc::GameObject& parent, int n, float x, float y, float iconSize) {
  // The icon above, its count (or, once done, the tick) in the line under it: both inside the
  // slot, so neither covers the other nor the panel's rim.
  TargetSlotParts s;
  // `n` counts from 1. The "Target" prefix matters beyond this function: Booster::showArmedLine
  // finds the slots to hide by it.
  s.slot = node(parent, "Target" + std::to_string(n), {x, y}, {iconSize, iconSize});
  // All sizes follow iconSize. At 100 the icon is 66 wide and sits 14 above the middle, while the
  // count is 34 high and sits 34 below it.
  s.icon = picture(*s.slot, "Icon", "", {0, iconSize * 0.14f}, {iconSize * 0.66f, iconSize * 0.66f});
  s.amount = label(*s.slot, "Amount", "0", {0, -iconSize * 0.34f}, {iconSize * 1.05f, iconSize * 0.34f},
                   static_cast<int>(iconSize * 0.34f), kInk, true);
  s.tick = picture(*s.slot, "Tick", "", {0, -iconSize * 0.32f}, {iconSize * 0.38f, iconSize * 0.38f});
  s.tick->sprite = tickSprite();
  // The tick shares the lower line with the amount, so it starts hidden and the two should not be
  // shown together.
  s.tick->gameObject()->setActive(false);
  return s;
}

// buildLevelScreens calls this only when the win popup's path has no prefab yet, so that one entry
// stands for the whole set and must stay among those registered here.
void registerLevelScreenPrefabs(tc::Engine& engine) {
  tc::Resources& r = engine.resources();
  namespace P = level_popups;
  r.registerPrefab(P::kTarget, buildTargetPopup);
  r.registerPrefab(P::kWin, buildWinPopup);
  r.registerPrefab(P::kLose, buildLosePopup);
  r.registerPrefab(P::kShopPlay, buildShopPopup);
  // The game's coin shop comes with the map; a level shown without it shows the coins owned.
  if (!r.hasPrefab(kCoinShopPrefab)) r.registerPrefab(kCoinShopPrefab, buildShopPopup);
  r.registerPrefab(P::kSettings, buildSettingsPopup);
  r.registerPrefab(P::kLeave, buildLeavePopup);
  // Notices and praise differ only in their words and colours, so small lambdas bind those to the
  // shared builders.
  r.registerPrefab(P::kPlus5Moves, [](tc::GameObject& g) { buildNotice(g, "Booster", "+5 Moves!"); });
  r.registerPrefab(P::kCompleted, [](tc::GameObject& g) { buildNotice(g, "Targets done!", "Bonus time!"); });
  r.registerPrefab(P::kNoMatches, [](tc::GameObject& g) { buildNotice(g, "No moves", "Shuffling the board..."); });
  r.registerPrefab(P::kAmazing, [](tc::GameObject& g) { buildPraise(g, "Amazing!", tc::Color::rgba8(255, 120, 200)); });
  r.registerPrefab(P::kExcellent,
                   [](tc::GameObject& g) { buildPraise(g, "Excellent!", tc::Color::rgba8(120, 220, 255)); });
  r.registerPrefab(P::kGreat, [](tc::GameObject& g) { buildPraise(g, "Great!", tc::Color::rgba8(255, 220, 60)); });
}
