/*
 * Builds what surrounds the board on the play screen and connects it to the board's events.
 * buildLevelScreens creates the canvas, the bars and the popup openers, gathers them in a
 * LevelScreens component and finally fits the board into the room left over. From then on control
 * runs mostly one way: the board reports moves, score, targets and results, and the handlers set
 * up in Listen update the bars or open and close popups. The order of building matters, because
 * later steps look up or measure what earlier ones made.
 */
#include "level_screens.h"

#include <algorithm>
#include <string>

#include "board_fit.h"
#include "item_grid.h"
#include "level_opening.h"
#include "level_popups.h"
#include "level_screen_prefabs.h"
#include "popup.h"
#include "r_ui_settings.h"
#include "r_ui_target.h"
#include "r_ui_top.h"
#include "score_pops.h"
#include "shape_layout.h"
#include "target_collection.h"
#include "tc/engine.h"
#include "tc/ui.h"
#include "ui_build.h"
#include "ui_effects.h"

using namespace ui_build;

namespace {

// Reference units (720 x 1280): the bar hugs the top edge, the targets sit under it, and the
// booster bar keeps the bottom strip free, in reach of a thumb.
constexpr tc::Vec2 kTopBarSize{700, 230};
// Distances run to an element's centre. The top bar thus covers 13 to 243 from the top and the
// target panel 255 to 415, leaving 12 between them; changing one height means checking the other's
// place.
constexpr float kTopBarFromTop = 128;
constexpr tc::Vec2 kTargetPanelSize{500, 160};
constexpr float kSettingsFromPanelEdge = 58;  // centre of the settings button beside the panel
constexpr float kTargetPanelFromTop = 335;
constexpr tc::Vec2 kBoosterBarSize{700, 150};
// With a height of 150 the bar covers 20 to 170 above the bottom edge.
constexpr float kBoosterBarFromBottom = 95;
// Wider than the 112 of a slot by 6. Four slots take 3 * 118 + 112 = 466, inside the panel's 500.
constexpr float kSlotSpacing = 118;
// On a landscape screen the bars stand in a column of the portrait width at the left, and the
// board takes the rest.
constexpr float kColumnCentre = 380;

// Shrinks an element whose width does not fit a narrow (tall) screen, keeping its proportions.
class FitCanvasWidth : public tc::Component {
 public:
  // Zero means not set, and the scale is then left alone.
  float width = 0;
  // Taken off once for both sides together: 8 units at each side of a centred element.
  float margin = 16;
  // Worked out again on each late update, so a change of the canvas size is followed. On a canvas
  // 720 wide, an element needing 732 gets (720 - 16) / 732, about 0.96; one needing 700 stays at
  // 1, as nothing is ever enlarged.
  void lateUpdate() override {
    tc::GameObject* parent = gameObject()->transform().parentObject();
    auto* r = parent ? parent->getComponent<tc::UIRect>() : nullptr;
    if (!r || width <= 0) return;
    const float s = std::min(1.0f, (r->size.x - margin) / width);
    transform().setLocalScale({s, s, 1});
  }
};

// `fitWidth`: the width it needs with what hangs beside it.
tc::GameObject* anchoredTop(tc::GameObject& canvas, const std::string& name, tc::Vec2 size, float fromTop,
                            float fitWidth) {
  tc::GameObject* go = node(canvas, name, {0, 0}, size);
  go->addComponent<FitCanvasWidth>()->width = fitWidth;
  auto* r = go->getComponent<tc::UIRect>();
  r->anchored = true;
  // Anchored to the middle of the top edge, so a negative y hangs the element down from it.
  r->anchor = {0.5f, 1};
  r->anchoredPosition = {0, -fromTop};
  return go;
}

R_UITop* buildTopBar(tc::GameObject& canvas) {
  tc::GameObject* bar = anchoredTop(canvas, "UITop", kTopBarSize, kTopBarFromTop, kTopBarSize.x);
  sliced(*bar, "Panel", "UI/panel", {0, 0}, kTopBarSize, 48);
  auto* top = bar->addComponent<R_UITop>();
  top->levelText = label(*bar, "LevelText", "Level", {-225, 62}, {230, 56}, 38, kInk, true);
  label(*bar, "ScoreCaption", "Score", {225, 78}, {200, 40}, 28, kInk);
  top->scoreText = label(*bar, "ScoreText", "0", {225, 38}, {220, 56}, 44, kInk, true);

  tc::Image* movesBack = sliced(*bar, "MovesBack", "UI/button_blue", {0, 40}, {170, 128}, 46);
  tc::GameObject& moves = *movesBack->gameObject();
  tc::Text* caption = label(moves, "MovesCaption", "Moves", {0, 36}, {160, 36}, 26, kLight, true);
  caption->outlineColor = kOutline;
  top->movesText = label(moves, "MovesText", "0", {0, -10}, {160, 72}, 66, kLight, true);
  top->movesText->outlineColor = kOutline;

  // The bar and its three star markers at the first, second and third star fills.
  const float barW = R_UITop::kProgressBarLength;
  sliced(*bar, "ProgressBack", "UI/progress_back", {0, -68}, {barW, 36}, 14);
  // The fill is 8 smaller than its back in both directions, which leaves a border of 4 all round.
  tc::Image* fill = picture(*bar, "Progress", "UI/progress_fill", {0, -68}, {barW - 8, 28});
  fill->type = tc::ImageType::Filled;
  fill->fillMethod = tc::FillMethod::Horizontal;
  fill->fillAmount = 0;
  top->progess = fill;
  tc::Ref<tc::Image>* stars[3] = {&top->progressStar1, &top->progressStar2, &top->progressStar3};
  // The markers take their places from the fills R_UITop itself holds. A fill of 0.5 puts a star
  // at x = 0, the middle of the bar; the third is pulled in by 22 so that it hangs less over the
  // end.
  const float fills[3] = {top->progress1, top->progress2, top->progress3};
  for (int i = 0; i < 3; ++i)
    *stars[i] = picture(*bar, "ProgressStar" + std::to_string(i + 1), "UI/star_empty",
                        {-barW / 2 + barW * fills[i] - (i == 2 ? 22 : 0), -68}, {58, 58});
  return top;
}

R_UITarget* buildTargetPanel(tc::GameObject& canvas, std::array<tc::Ref<tc::GameObject>, 4>& slots) {
  // The settings button is centred 58 beyond the panel's right edge, so 2 * 58 is kept free there.
  // The panel is scaled about its centre, so the left side needs as much: 500 + 4 * 58 = 732.
  tc::GameObject* panel = anchoredTop(canvas, "UITarget", kTargetPanelSize, kTargetPanelFromTop,
                                      kTargetPanelSize.x + 4 * kSettingsFromPanelEdge);
  sliced(*panel, "Panel", "UI/panel", {0, 0}, kTargetPanelSize, 48);
  auto* t = panel->addComponent<R_UITarget>();
  // R_UITarget gets the same spacing the slots are placed with below; the two must not drift
  // apart.
  t->slotSpacing = kSlotSpacing;
  tc::Ref<tc::Image>* icons[4] = {&t->target1, &t->target2, &t->target3, &t->target4};
  tc::Ref<tc::Text>* amounts[4] = {&t->target1Amount, &t->target2Amount, &t->target3Amount, &t->target4Amount};
  tc::Ref<tc::Image>* ticks[4] = {&t->target1Tick, &t->target2Tick, &t->target3Tick, &t->target4Tick};
  for (int n = 1; n <= 4; ++n) {
    // Places the slots at x = -177, -59, 59 and 177, evenly about the middle.
    TargetSlotParts s = buildTargetSlot(*panel, n, -1.5f * kSlotSpacing + kSlotSpacing * (n - 1), 0, 112);
    *icons[n - 1] = s.icon;
    *amounts[n - 1] = s.amount;
    *ticks[n - 1] = s.tick;
    // What is handed out is the icon's object, not the whole slot, with Target1 at index 0.
    slots[static_cast<size_t>(n - 1)] = s.icon->gameObject();
  }
  // While a booster is armed the panel says what to tap instead (Booster shows it).
  tc::Image* hint = sliced(*panel, kArmedHintName, "UI/panel", {0, 0}, kTargetPanelSize, 48);
  hint->color = tc::Color::rgba8(255, 236, 190);
  // Booster::showArmedLine finds "Icon" and "Line" by name and skips what it does not find, so a
  // rename would leave the hint blank.
  picture(*hint->gameObject(), "Icon", "", {-kTargetPanelSize.x / 2 + 80, 0}, {100, 100});
  label(*hint->gameObject(), "Line", "", {55, 0}, {kTargetPanelSize.x - 190, 110}, 34, kInk, true);
  // Has to start inactive: Booster takes an inactive hint as the sign that the targets are still
  // to be hidden.
  hint->gameObject()->setActive(false);
  return t;
}

void buildSettingsButton(tc::GameObject& canvas, tc::GameObject& popups, itemGrid& grid) {
  // Beside the target panel, clear of the bar's numbers.
  tc::GameObject* panel = canvas.transform().find("UITarget");
  // Needs the target panel to exist already. As its child, the button shrinks and moves together
  // with it; without a panel it falls back to the canvas.
  tc::GameObject* holder =
      node(panel ? *panel : canvas, "Settings", {kTargetPanelSize.x / 2 + kSettingsFromPanelEdge, 0}, {96, 96});
  tc::Image* img = sliced(*holder, "SettingsButton", "UI/button_blue", {0, 0}, {84, 84}, 36);
  tc::Text* t = label(*img->gameObject(), "Text", "II", {0, 2}, {84, 84}, 38, kLight, true);
  t->outlineColor = kOutline;
  auto* b = img->gameObject()->addComponent<tc::Button>();
  auto* settings = holder->addComponent<R_UISettings>();
  settings->settingsPopup = addPopupOpener(popups, level_popups::kSettings);
  settings->itmInstance = &grid;
  // While the settings popup is open the board takes no taps.
  grid.SetTouchGate([] { return R_UISettings::isclick; });
  b->addListener([settings] { settings->SettingsClick(); });
}

// Only reserves the strip and puts no buttons in it. It is made with the other bars so that the
// board can be fitted above it.
tc::GameObject* buildBoosterBarRoom(tc::GameObject& canvas) {
  tc::GameObject* bar = node(canvas, kBoosterBarName, {0, 0}, kBoosterBarSize);
  auto* r = bar->getComponent<tc::UIRect>();
  r->anchored = true;
  r->anchor = {0.5f, 0};
  r->anchoredPosition = {0, kBoosterBarFromBottom};
  return bar;
}

}  // namespace

// Call this once, after UITop is set: the moves counter is handed over right here, while the
// handlers look up their widgets when an event arrives. A second call would add every handler
// again, and each move would be taken off twice.
void LevelScreens::Listen(itemGrid& grid) {
  board = &grid;
  // A popup growing in or shrinking away lies over the board: a press then is the popup's (the
  // second tap of a double tap on Buy), never a piece's under it.
  grid.HoldTouchesWhile([e = &grid.engine()] { return touchablePopupAnimating(*e); });
  if (R_UITop* top = UITop.get())
    if (tc::Text* moves = top->movesText.get()) grid.SetMovesCounter(moves->gameObject());
  auto& ev = grid.events;
  // The number in the event is not used: each report takes one move off the display.
  subscriptions_.push_back(ev.moveSpent.subscribe([this](int) {
    if (R_UITop* top = UITop.get()) top->DecreaseMoves(1);
  }));
  subscriptions_.push_back(ev.movesGranted.subscribe([this](int) {
    if (R_UITop* top = UITop.get()) top->Set5Moves();
  }));
  subscriptions_.push_back(ev.scoreChanged.subscribe([this](int score) {
    if (R_UITop* top = UITop.get()) {
      top->UpdateProgressBar(score);
      top->UpdateScoreAmount(score);
    }
  }));
  // No marker may come back, and then there is nothing to scale. Slot and flight are passed on
  // because they are all that the landing report below carries to find the marker again.
  subscriptions_.push_back(ev.targetCollected.subscribe([this](const TargetCollected& t) {
    if (tc::GameObject* marker = LaunchMarker(*this, t.name, t.sprite, t.from, t.slot, t.flight);
        marker && t.scale != 1)
      marker->transform().setLocalScale({t.scale, t.scale, 1});
  }));
  subscriptions_.push_back(
      ev.targetLanded.subscribe([this](int slot, int flight) { LandMarker(*this, slot, flight); }));
  subscriptions_.push_back(ev.passSettled.subscribe([this](int specials) {
    if (specials > 0) ShowInspiringPopup(*this, specials);
  }));
  // A notice is opened through its opener but closed by its object's name, so NoticeOpener and
  // NoticeName must cover the same kinds.
  subscriptions_.push_back(ev.noticeShown.subscribe([this](BoardNotice n) {
    if (PopupOpener* p = NoticeOpener(n)) p->OpenPopup();
  }));
  subscriptions_.push_back(ev.noticeHidden.subscribe([this](BoardNotice n) { closePopup(engine(), NoticeName(n)); }));
  subscriptions_.push_back(ev.levelWon.subscribe([this] {
    if (PopupOpener* p = winPopup.get()) p->OpenPopup();
  }));
  subscriptions_.push_back(ev.levelLost.subscribe([this] {
    if (PopupOpener* p = losePopup.get()) p->OpenPopup();
  }));
  // The board's sounds are the screens' to play.
  subscriptions_.push_back(ev.sound.subscribe([this](const char* operation) { playSound(engine(), operation); }));
}

// Without a default case, a compiler that checks enum switches can point out a notice added later.
// A value not listed gives null, which the caller skips.
PopupOpener* LevelScreens::NoticeOpener(BoardNotice notice) const {
  switch (notice) {
    case BoardNotice::TARGETS:
      return targetPopup.get();
    case BoardNotice::PLUS_5_MOVES:
      return plus5MovesPopup.get();
    case BoardNotice::COMPLETED:
      return completedPopup.get();
    case BoardNotice::NO_MATCHES:
      return noMatchesPopup.get();
  }
  return nullptr;
}

// The name an opened popup carries: the last part of its path in level_popups.h followed by
// "(Clone)". The path ending in "NoMatchesdPopup" gives "NoMatchesdPopup(Clone)", so a change to
// the spelling has to be made in both places.
const char* LevelScreens::NoticeName(BoardNotice notice) {
  switch (notice) {
    case BoardNotice::TARGETS:
      return "Target(Clone)";
    case BoardNotice::PLUS_5_MOVES:
      return "Plus5MovesPopup(Clone)";
    case BoardNotice::COMPLETED:
      return "CompletedPopup(Clone)";
    case BoardNotice::NO_MATCHES:
      return "NoMatchesdPopup(Clone)";
  }
  return "";
}

LevelScreens* buildLevelScreens(tc::Engine& engine, itemGrid& grid) {
  if (!engine.resources().hasPrefab(level_popups::kWin)) registerLevelScreenPrefabs(engine);
  // A canvas already in the scene is used as it is; one is created only when there is none.
  tc::GameObject* canvas = engine.find("Canvas");
  if (!canvas) {
    canvas = engine.createObject("Canvas");
    canvas->addComponent<tc::Canvas>();
  }
  // Laid out at once, so the canvas has its size before the bars are built and the board is
  // measured against them.
  if (auto* c = canvas->getComponent<tc::Canvas>()) c->layout();

  tc::GameObject* boosterBar = buildBoosterBarRoom(*canvas);
  R_UITop* top = buildTopBar(*canvas);
  std::array<tc::Ref<tc::GameObject>, 4> slots;
  R_UITarget* targets = buildTargetPanel(*canvas, slots);
  // The places the bars take in the landscape column, measured from the left edge. The portrait
  // anchors set by the builders stay on the elements themselves.
  ShapeAnchors::add(*top->gameObject(), {0, 1}, {kColumnCentre, -kTopBarFromTop});
  // The settings button hangs at the panel's right: the pair stays inside the column.
  ShapeAnchors::add(*targets->gameObject(), {0, 1}, {kColumnCentre - kSettingsFromPanelEdge, -kTargetPanelFromTop});
  ShapeAnchors::add(*boosterBar, {0, 0}, {kColumnCentre, kBoosterBarFromBottom});

  // Over the board, under every popup opened later.
  tc::GameObject* pops = node(*canvas, "ScorePops", {0, 0}, {0, 0});
  pops->addComponent<ScorePops>()->Listen(grid);

  // The openers live on their own object; popups open above everything built so far.
  tc::GameObject* popups = engine.createObject("Level Popups");
  auto* screens = popups->addComponent<LevelScreens>();
  screens->UITop = top;
  screens->UITarget = targets;
  screens->targetSlots = slots;
  namespace P = level_popups;
  screens->targetPopup = addPopupOpener(*popups, P::kTarget);
  screens->completedPopup = addPopupOpener(*popups, P::kCompleted);
  screens->winPopup = addPopupOpener(*popups, P::kWin);
  screens->losePopup = addPopupOpener(*popups, P::kLose);
  screens->noMatchesPopup = addPopupOpener(*popups, P::kNoMatches);
  screens->plus5MovesPopup = addPopupOpener(*popups, P::kPlus5Moves);
  screens->amazingPopup = addPopupOpener(*popups, P::kAmazing);
  screens->excellentPopup = addPopupOpener(*popups, P::kExcellent);
  screens->greatPopup = addPopupOpener(*popups, P::kGreat);
  // Comes after the target panel, which it looks up by name, and after the popups object, which
  // receives its opener.
  buildSettingsButton(*canvas, *popups, grid);
  screens->Listen(grid);

  // Comes last because the board is fitted between finished elements: the target panel above, the
  // booster bar below and the top bar beside it. Calling Fit here places the board right away.
  auto* fit = engine.createObject("Board Fit")->addComponent<BoardFit>();
  fit->board = &grid;
  fit->above = targets->gameObject();
  fit->below = canvas->transform().find(kBoosterBarName);
  fit->beside = top->gameObject();
  fit->Fit();
  return screens;
}
