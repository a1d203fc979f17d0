/*
 * Builds the level's screens over a level with two targets and checks them as a whole: bars and
 * target slots tied to the board, popup openers, and the layout at three screen sizes.
 * ScreensBuilt sets the targets, builds the screens and runs a few frames, and both tests start
 * from that state. Positions are compared in screen pixels, where a smaller y is higher up.
 */
#include "level_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "level_popups.h"
#include "popup.h"
#include "r_ui_settings.h"
#include "r_ui_target.h"
#include "r_ui_top.h"
#include "screens_fixture.h"

namespace {

struct Box {
  float left, right, bottom, top;
};

// The screen rectangle of an interface element (origin top-left, y down).
Box screenBox(tc::Engine& e, tc::GameObject* go) {
  tc::Rect r = go->getComponent<tc::UIRect>()->localRect();
  tc::Vec2 a = e.worldToScreen(go->transform().transformPoint({r.x, r.y, 0}));
  tc::Vec2 b = e.worldToScreen(go->transform().transformPoint({r.x + r.w, r.y + r.h, 0}));
  // World y grows upwards and screen y downwards, so min and max decide which corner is which. Two
  // opposite corners are enough only while the element is not rotated.
  return {std::min(a.x, b.x), std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.y, b.y)};
}

struct ScreensBuilt : LevelScene {
  LevelScreens* screens = nullptr;
  ScreensBuilt() {
    setTarget(1, TARGET_TYPE::ITEM, 10, 2);
    setTarget(2, TARGET_TYPE::BREAKABLE, 6);
    screens = buildLevelScreens(e, *grid);
    step(0.05f);
  }
};

TEST(LevelScreens, WireTheBarsSlotsAndEveryPopupToTheBoard) {
  ScreensBuilt s;
  LevelScreens& screens = *s.screens;
  ASSERT_TRUE(screens.UITop);
  ASSERT_TRUE(screens.UITarget);
  EXPECT_EQ(screens.board.get(), s.grid);
  EXPECT_EQ(R_UITop::instance.get(), screens.UITop.get());
  EXPECT_EQ(screens.UITop->levelText->text, "Level 12");
  EXPECT_EQ(screens.UITop->movesText->text, "20");
  EXPECT_EQ(screens.UITarget->target1Amount->text, "10");
  EXPECT_TRUE(screens.targetSlots[0]);
  EXPECT_EQ(screens.targetSlots[0].get(), screens.UITarget->target1->gameObject());

  // Holds a pointer to the opener field and the name its popup gets: the prefab's name plus
  // "(Clone)". The match is letter for letter, "NoMatchesdPopup" included.
  struct Opener {
    tc::Ref<PopupOpener>* opener;
    const char* instance;
  };
  const Opener openers[] = {
      {&screens.targetPopup, "Target(Clone)"},
      {&screens.completedPopup, "CompletedPopup(Clone)"},
      {&screens.winPopup, "WinPopup(Clone)"},
      {&screens.losePopup, "LosePopup(Clone)"},
      {&screens.noMatchesPopup, "NoMatchesdPopup(Clone)"},
      {&screens.plus5MovesPopup, "Plus5MovesPopup(Clone)"},
      {&screens.amazingPopup, "AmazingPopup(Clone)"},
      {&screens.excellentPopup, "ExcellentPopup(Clone)"},
      {&screens.greatPopup, "GreatPopup(Clone)"},
  };
  s.step(2.2f);  // the board's opening shows and takes away the targets notice
  EXPECT_TRUE(s.e.findObjectsOfType<Popup>().empty());
  // No frame runs between the openings, so all nine popups are open together, and each must be
  // found by name straight after its own OpenPopup.
  for (const Opener& o : openers) {
    ASSERT_TRUE(*o.opener) << o.instance;
    tc::GameObject* go = (*o.opener)->OpenPopup();
    ASSERT_NE(go, nullptr) << o.instance;
    EXPECT_EQ(go->name, o.instance);
    EXPECT_NE(findOpenPopup(s.e, o.instance), nullptr) << o.instance;
  }
  s.step(0.5f);
  for (const Opener& o : openers) EXPECT_TRUE(closePopup(s.e, o.instance)) << o.instance;
  s.step(0.6f);
  EXPECT_TRUE(s.e.findObjectsOfType<Popup>().empty());
  // The settings button opens its popup.
  auto* settings = s.e.findObjectOfType<R_UISettings>();
  ASSERT_NE(settings, nullptr);
  settings->SettingsClick();
  EXPECT_NE(findOpenPopup(s.e, "SettingsPopup(Clone)"), nullptr);
}

TEST(LevelScreens, BarsFitAboveTheBoardAndTheBoosterRoomBelowItOnAPhoneScreen) {
  // The first two sizes share one shape, 9:16, at different resolutions; the third is taller,
  // 6:13.
  for (auto [w, h] : {std::pair{450, 800}, std::pair{720, 1280}, std::pair{720, 1560}}) {
    ScreensBuilt s;
    s.e.setScreenSize(w, h);
    s.step(0.05f);
    Box top = screenBox(s.e, s.screens->UITop->gameObject());
    Box targets = screenBox(s.e, s.screens->UITarget->gameObject());
    Box boosters = screenBox(s.e, s.e.find(kBoosterBarName));
    // The board of a 9 x 9 level: centred one unit below the middle of the view.
    const float half = 9 * 0.96f / 2;
    // In world units half the board is 4.32, so its edges lie at -1 + 4.32 = 3.32 and -1 - 4.32 =
    // -5.32.
    const float boardTop = s.e.worldToScreen({0, -1 + half, 0}).y;
    const float boardBottom = s.e.worldToScreen({0, -1 - half, 0}).y;
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_GE(top.top, 0) << at;
    EXPECT_GE(top.left, 0) << at;
    EXPECT_LE(top.right, w) << at;
    // Down the screen the order is top bar, targets, board, booster room. Edges may touch but not
    // overlap.
    EXPECT_LE(top.bottom, targets.top) << at;
    EXPECT_LE(targets.bottom, boardTop) << at;
    EXPECT_GE(boosters.top, boardBottom) << at;
    EXPECT_LE(boosters.bottom, h) << at;
    Box settings = screenBox(s.e, s.e.findObjectOfType<R_UISettings>()->gameObject());
    EXPECT_LE(settings.right, w) << at;
    EXPECT_GE(settings.left, targets.right) << at;
  }
}

}  // namespace
