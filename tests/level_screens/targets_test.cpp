/*
 * Follows a level's targets from the panel to the pieces collected on the board. A collected piece
 * is matched to a target kind, lowers that target's count on the board at once, and sends a marker
 * flying to the slot. The number in the panel drops only when a marker lands, so the two counts
 * differ while markers are in the air. TargetScene wires the panel, four slots and the link to the
 * board by hand, and each test sets its targets before the first frame.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "item.h"
#include "level_screen_prefabs.h"
#include "level_screens.h"
#include "r_ui_target.h"
#include "screens_fixture.h"
#include "target_collection.h"

namespace {

struct TargetScene : LevelScene {
  R_UITarget* panel = nullptr;
  // Member initialisers may use the engine because the LevelScene base is built before them.
  LevelScreens* screens = e.createObject("Level Popups")->addComponent<LevelScreens>();
  TargetSlotParts slots[4];
  std::filesystem::path art =
      std::filesystem::temp_directory_path() /
      ("tc_screens_target_art-" + std::to_string(::getpid()));  // one per test process: ctest runs them side by side

  ~TargetScene() { std::filesystem::remove_all(art); }
  TargetScene() {
    // The icon checks expect sprites named after these files, redbox and waffle_1. No other
    // pictures are provided by this folder.
    writePngStub(art / "Prefabs/items/redbox.png");
    writePngStub(art / "Prefabs/Collectable Items/waffle_1.png");
    e.resources().addRoot(art);
    tc::GameObject* p = e.createObject("UITarget", canvas);
    panel = p->addComponent<R_UITarget>();
    // Pointers to the panel's numbered fields let one loop wire them; slot n of the level is index
    // n - 1 in the arrays.
    tc::Ref<tc::Image>* icons[4] = {&panel->target1, &panel->target2, &panel->target3, &panel->target4};
    tc::Ref<tc::Text>* amounts[4] = {&panel->target1Amount, &panel->target2Amount, &panel->target3Amount,
                                     &panel->target4Amount};
    tc::Ref<tc::Image>* ticks[4] = {&panel->target1Tick, &panel->target2Tick, &panel->target3Tick, &panel->target4Tick};
    for (int n = 1; n <= 4; ++n) {
      // The centres come out at -180, -60, 60 and 180, evenly spaced about the middle of the
      // panel.
      slots[n - 1] = buildTargetSlot(*p, n, -180.0f + 120 * (n - 1), 0, 100);
      *icons[n - 1] = slots[n - 1].icon;
      *amounts[n - 1] = slots[n - 1].amount;
      *ticks[n - 1] = slots[n - 1].tick;
      screens->targetSlots[static_cast<size_t>(n - 1)] = slots[n - 1].icon->gameObject();
    }
    screens->UITarget = panel;
    screens->Listen(*grid);
  }
  // A piece of `type` standing on the board at `at`.
  Item* piece(ITEM_TYPE type, tc::Vec3 at = {0, -2, 0}) {
    tc::GameObject* go = e.createObject("Piece");
    go->transform().setPosition(at);
    auto* item = go->addComponent<Item>();
    item->type = type;
    // ITEM targets are matched by colour, so the piece needs the colour of its type: REDBOX has to
    // yield 5 to count for the slots set to colour 5.
    item->color = Item::ColorOf(type);
    return item;
  }
  std::vector<tc::GameObject*> markers(const std::string& name) {
    // Returns an empty list when the marker layer does not exist yet. Markers already marked for
    // destruction are left out, as they can stay in the layer until the frame ends.
    std::vector<tc::GameObject*> out;
    if (tc::GameObject* layer = e.find(kOnTopUIName))
      for (tc::GameObject* c : layer->transform().children())
        if (c->name == name && !c->isDestroying()) out.push_back(c);
    return out;
  }
  // Reads the number on display, which lags behind the board's TargetLeft while markers fly.
  std::string shown(int n) { return slots[n - 1].amount->text; }
};

TEST(TargetPanel, ShowsOnlyTheCollectableTargetsWithTheirIconsAndAmounts) {
  TargetScene s;
  s.setTarget(1, TARGET_TYPE::SCORE, 5000);
  s.setTarget(2, TARGET_TYPE::ITEM, 12, 5);
  s.setTarget(3, TARGET_TYPE::WAFFLE, 9);
  s.setTarget(4, TARGET_TYPE::ITEM, 4, 9);  // no such colour: the slot shows without an icon
  // This is the first frame of the scene, so the targets above are in place when the panel fills
  // its slots.
  s.step(0.02f);
  EXPECT_FALSE(s.slots[0].slot->activeSelf());
  EXPECT_TRUE(s.slots[1].slot->activeSelf());
  EXPECT_EQ(s.shown(2), "12");
  ASSERT_TRUE(s.slots[1].icon->sprite);
  EXPECT_EQ(s.slots[1].icon->sprite->name, "redbox");
  EXPECT_FALSE(s.slots[1].tick->gameObject()->activeSelf());
  EXPECT_EQ(s.slots[2].icon->sprite->name, "waffle_1");
  EXPECT_FLOAT_EQ(s.slots[2].icon->transform().localScale().x, 0.75f);
  EXPECT_TRUE(s.slots[3].slot->activeSelf());
  EXPECT_FALSE(s.slots[3].icon->sprite);
  EXPECT_EQ(s.shown(4), "4");
}

TEST(TargetPanel, LevelWithoutCollectableTargetsShowsNoSlot) {
  TargetScene s;
  s.setTarget(1, TARGET_TYPE::SCORE, 3000);
  s.step(0.02f);
  // A score target gets no slot, and neither do the three targets left unset.
  for (auto& slot : s.slots) EXPECT_FALSE(slot.slot->activeSelf());
  s.panel->UpdateTargetAmount(0);  // out of range: nothing happens
  s.panel->UpdateTargetAmount(5);
}

TEST(TargetCollection, KindsOfPiecesCountTowardTheirTargets) {
  struct Case {
    ITEM_TYPE type;
    TARGET_TYPE target;
    const char* marker;
  };
  // Variants of a piece fold into one target: a numbered rocket counts as ROCKET, and row and
  // column pieces share COLUMN_ROW_BREAKER whatever their colour.
  const Case cases[] = {
      {ITEM_TYPE::REDBOX, TARGET_TYPE::ITEM, "Flying Cookie"},
      {ITEM_TYPE::ROCKET_3, TARGET_TYPE::ROCKET, "Flying Gingerbread"},
      {ITEM_TYPE::BREAKABLE, TARGET_TYPE::BREAKABLE, "Flying Marshmallow"},
      {ITEM_TYPE::GreenBox_ROW, TARGET_TYPE::COLUMN_ROW_BREAKER, "Flying Column Row Breaker"},
      {ITEM_TYPE::BlueBox_COLUMN, TARGET_TYPE::COLUMN_ROW_BREAKER, "Flying Column Row Breaker"},
      {ITEM_TYPE::YELLOWBOX_BOMB, TARGET_TYPE::BOMB_BREAKER, "Flying Bomb Breaker"},
      {ITEM_TYPE::PURPLEBOX_Cross, TARGET_TYPE::X_BREAKER, "Flying X Breaker"},
      {ITEM_TYPE::ITEM_COLORCONE, TARGET_TYPE::COLORCONE, "Flying Rainbow"},
      {ITEM_TYPE::ROCK_CANDY_2, TARGET_TYPE::ROCK_CANDY, "Flying Rock Candy"},
      {ITEM_TYPE::MINE_4_LAYER, TARGET_TYPE::TOYMINE, "Flying Chocolate"},
  };
  for (const Case& c : cases) {
    auto kind = MarkerKindFor(c.type);
    ASSERT_TRUE(kind) << c.marker;
    EXPECT_EQ(kind->target, c.target) << c.marker;
    EXPECT_EQ(kind->name, c.marker);
  }
  // These types belong to no target, so the result must be empty rather than some default kind.
  for (ITEM_TYPE none : {ITEM_TYPE::NONE, ITEM_TYPE::ITEM_RAMDOM, ITEM_TYPE::ROCKET_RANDOM,
                         ITEM_TYPE::ROCK_CANDY_RANDOM, ITEM_TYPE::COLLECTIBLE_3})
    EXPECT_FALSE(MarkerKindFor(none)) << static_cast<int>(none);
}

TEST(TargetCollection, TwoSlotsOfOneColourFillInOrderAndAFullSlotMakesNoMarker) {
  TargetScene s;
  s.setTarget(1, TARGET_TYPE::ITEM, 1, 1);
  s.setTarget(2, TARGET_TYPE::ITEM, 2, 5);
  s.setTarget(3, TARGET_TYPE::ITEM, 1, 5);
  s.step(0.02f);
  // Pieces one and two take slot 2 from 2 to 0, and piece three takes slot 3 from 1 to 0. Slot 1
  // wants colour 1 and keeps its 1. No frame runs meanwhile, so the counts fall before any marker
  // lands.
  for (int i = 0; i < 3; ++i) s.grid->CollectItem(s.piece(ITEM_TYPE::REDBOX));
  EXPECT_EQ(s.grid->TargetLeft(1), 1);
  EXPECT_EQ(s.grid->TargetLeft(2), 0);
  EXPECT_EQ(s.grid->TargetLeft(3), 0);
  EXPECT_EQ(s.markers("Flying Cookie").size(), 3u);
  // Every red slot is spoken for: the fourth red piece counts for nothing.
  s.grid->CollectItem(s.piece(ITEM_TYPE::REDBOX));
  EXPECT_EQ(s.markers("Flying Cookie").size(), 3u);
  // A piece of another kind or colour is not counted either.
  s.grid->CollectItem(s.piece(ITEM_TYPE::GreenBox));
  s.grid->CollectItem(s.piece(ITEM_TYPE::BREAKABLE));
  EXPECT_EQ(s.markers("Flying Cookie").size(), 3u);
  // Two seconds outlast all three flights, the longest of which takes 1.1 s, so the shown numbers
  // have caught up with the board.
  s.step(2.0f);
  EXPECT_EQ(s.shown(2), "0");
  EXPECT_TRUE(s.slots[1].tick->gameObject()->activeSelf());
  EXPECT_EQ(s.shown(3), "0");
  EXPECT_EQ(s.shown(1), "1");
  EXPECT_EQ(s.grid->flyingItems(), 0);
  EXPECT_TRUE(s.markers("Flying Cookie").empty());
}

TEST(TargetCollection, EachMarkerInFlightSlowsTheNextAndTheAmountDropsPerLanding) {
  TargetScene s;
  s.setTarget(1, TARGET_TYPE::ITEM, 5, 5);
  s.step(0.02f);
  // All five are collected within one frame, at x from -2 to 2, so each marker takes off with one
  // more already in the air.
  for (int i = 0; i < 5; ++i) s.grid->CollectItem(s.piece(ITEM_TYPE::REDBOX, {-2.0f + i, -3, 0}));
  EXPECT_EQ(s.grid->TargetLeft(1), 0);
  // Landings 0.4 x (2 + 0.25 k) seconds after take-off: 0.9, 1.0, 1.1, 1.2, 1.3.
  std::vector<double> landed;
  const double t0 = s.e.time().time;
  int lastShown = 5;
  int peakFlying = 0;
  // Steps frame by frame to time each landing, and stops at 1.6 s, past the last one expected at
  // 1.3 s.
  while (s.e.time().time - t0 < 1.6) {
    s.e.frame(1.0f / 60);
    peakFlying = std::max(peakFlying, s.grid->flyingItems());
    // std::stoi throws on an empty string, so empty text is read as zero.
    int now = std::stoi(s.shown(1).empty() ? "0" : s.shown(1));
    // A finished slot hides its amount, so a hidden number counts as zero whatever its text says.
    if (!s.slots[0].amount->gameObject()->activeSelf()) now = 0;
    // Adds one entry per unit dropped: a fall from 3 to 1 in a single frame records two landings
    // at the same time.
    for (; lastShown > now; --lastShown) landed.push_back(s.e.time().time - t0);
  }
  EXPECT_EQ(peakFlying, 5);
  ASSERT_EQ(landed.size(), 5u);
  // The tolerance is half the 0.1 s gap between landings, so a landing cannot pass for its
  // neighbour.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(landed[k], 0.4 * MarkerFlightSpeed(k + 1), 0.05) << k;
  EXPECT_TRUE(s.slots[0].tick->gameObject()->activeSelf());
  EXPECT_FALSE(s.slots[0].amount->gameObject()->activeSelf());
  EXPECT_EQ(s.grid->flyingItems(), 0);
}

TEST(TargetCollection, MarkerEndsItsFlightOnItsSlot) {
  TargetScene s;
  s.setTarget(2, TARGET_TYPE::BREAKABLE, 1);
  s.step(0.02f);
  s.grid->CollectItem(s.piece(ITEM_TYPE::BREAKABLE, {1, -4, 0}));
  auto ms = s.markers("Flying Marshmallow");
  ASSERT_EQ(ms.size(), 1u);
  // The marker is destroyed on landing; the Ref lets the test see that without touching a dead
  // pointer.
  tc::Ref<tc::GameObject> m = ms[0];
  EXPECT_NEAR(m->transform().position().y, -4, 1e-3);
  const tc::Vec3 slot = s.slots[1].icon->transform().position();
  // Just before the end it is close to the slot.
  s.step(0.85f);
  // A lone marker flies for 0.4 x 2.25 = 0.9 s, so at 0.85 s it must still exist, and another 0.2
  // s takes it past its landing.
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->transform().position().x, slot.x, 0.3);
  EXPECT_NEAR(m->transform().position().y, slot.y, 0.3);
  s.step(0.2f);
  EXPECT_FALSE(m);
  EXPECT_EQ(s.shown(2), "0");
}

}  // namespace
