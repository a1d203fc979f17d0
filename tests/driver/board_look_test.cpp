// How the level looks and answers a tap, through the driver: the board fills the room the
// screens leave it at every window size, a lone tap shakes its piece and does nothing else,
// the lose popup shows the targets that were missed, and leaving through pause asks first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "board_fit.h"
#include "game_session.h"
#include "item.h"
#include "item_grid.h"
#include "life_state.h"
#include "node.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/ui.h"

using nlohmann::json;

namespace {

// Plays the game through JSON commands and checks what ends up on screen. Each test opens its own
// session on a temporary folder, loads a level or presses its way into one, lets time pass, and
// then compares the command replies with the live engine objects. The helpers do two jobs: some
// turn interface elements into screen rectangles and test that one lies in another, the others
// search a state reply for a cell worth tapping. Replies are snapshots, so a test asks for a fresh
// one after every step whose effect it wants to see.
const std::set<std::string> kPlain = {"BlueBox", "GreenBox", "ORANGEBOX", "PURPLEBOX", "REDBOX", "YELLOWBOX"};

// Looks the board up by name on every call and gives null when there is none, so callers assert on
// the result before using it.
itemGrid* boardOf(tc::Engine& e) {
  tc::GameObject* go = e.find("Board");
  return go ? go->getComponent<itemGrid>() : nullptr;
}

// An interface element's rectangle on screen.
tc::Rect screenRectOf(tc::Engine& e, tc::GameObject* go) {
  // A null object or one without a UIRect gives a default rectangle instead of a crash, so a wrong
  // path shows up only in the checks made on the result.
  auto* r = go ? go->getComponent<tc::UIRect>() : nullptr;
  if (!r) return {};
  const tc::Rect lr = r->localRect();
  const tc::Vec2 a = e.worldToScreen(go->transform().transformPoint({lr.x, lr.y, 0}));
  const tc::Vec2 b = e.worldToScreen(go->transform().transformPoint({lr.x + lr.w, lr.y + lr.h, 0}));
  // Local y grows upwards and screen y downwards, so the two corners swap order on the way.
  // Corners at y 700 and 600 become y 600 with height 100. Two opposite corners are enough only
  // while the element is not rotated.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// The same, found by its path from the canvas.
tc::Rect screenRectOf(tc::Engine& e, const std::string& path) {
  // The canvas is found anew on each call, so a path still resolves after a load has replaced the
  // canvas. Without a canvas the null goes on to the overload above.
  tc::GameObject* canvas = e.find("Canvas");
  return screenRectOf(e, canvas ? canvas->transform().find(path) : nullptr);
}

// The slack applies to each side separately and absorbs rounding. With an outer width of 450
// starting at 0, an inner span from -1 to 451 passes and one ending at 451.5 does not.
bool inside(const tc::Rect& inner, const tc::Rect& outer, float slack = 1) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string describe(const tc::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
         std::to_string(r.h) + ")";
}

// Every shown picture and text under `root` lies inside `frame`, except the parts that are
// meant to stand over its rim (a popup's title ribbon and close button). Returns how many it checked.
int expectAllInside(tc::Engine& e, tc::GameObject& root, const tc::Rect& frame, const std::string& where) {
  int checked = 0;
  for (tc::GameObject* child : root.transform().children()) {
    // Skipping a child skips its whole subtree, so nothing under a hidden object or a ribbon is
    // measured. The root itself is neither measured nor tested for being shown.
    if (!child->activeSelf() || child->name == "TitleRibbon" || child->name == "CloseButton") continue;
    if (child->getComponent<tc::Image>() || child->getComponent<tc::Text>()) {
      // The count lets a caller demand a minimum; without it an empty or fully hidden tree would
      // pass with nothing checked.
      ++checked;
      const tc::Rect r = screenRectOf(e, child);
      EXPECT_TRUE(inside(r, frame)) << where << "/" << child->name << " " << describe(r) << " outside "
                                    << describe(frame);
    }
    // Children without a picture or text are still descended into, and the frame stays the same: a
    // grandchild is held against the outer frame, not against its parent.
    checked += expectAllInside(e, *child, frame, where + "/" + child->name);
  }
  return checked;
}

// Cells are stored row after row: with 9 columns, row 2 and column 3 is index 2 * 9 + 3 = 21. The
// indices are not checked here, so callers must keep them on the board.
const json& cellOf(const json& state, int i, int j) {
  return state["cells"][static_cast<size_t>(i * state["columns"].get<int>() + j)];
}

// The null test has to come first, because reading a null item as a string throws. A caged piece
// does not count as plain, even when its colour matches.
bool plainOf(const json& c, int colour) {
  return !c["item"].is_null() && kPlain.count(c["item"].get<std::string>()) && c["cage"] == "NONE" &&
         c["color"] == colour;
}

// A plain piece with no neighbour of its colour, or {-1, -1}.
std::pair<int, int> lonePiece(const json& state) {
  const int rows = state["rows"], cols = state["columns"];
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const json& c = cellOf(state, i, j);
      if (c["item"].is_null() || !kPlain.count(c["item"].get<std::string>())) continue;
      const int colour = c["color"];
      bool alone = true;
      // Only the four side neighbours count, not diagonals. The bounds are tested before the cell
      // is read, since column -1 of row 2 on a 9-column board would give index 17, the last cell
      // of row 1.
      const int next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
      for (auto& n : next)
        if (n[0] >= 0 && n[0] < rows && n[1] >= 0 && n[1] < cols && plainOf(cellOf(state, n[0], n[1]), colour))
          alone = false;
      if (alone) return {i, j};
    }
  return {-1, -1};
}

// Two side-by-side pieces of one colour: a tap there clears a group.
std::string pairTap(const json& state) {
  const int rows = state["rows"], cols = state["columns"];
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j + 1 < cols; ++j) {
      const json& c = cellOf(state, i, j);
      if (c["item"].is_null() || !kPlain.count(c["item"].get<std::string>())) continue;
      // The first call compares the piece with its own colour, so what it adds is the cage test;
      // the second asks whether the right-hand neighbour matches.
      if (plainOf(c, c["color"]) && plainOf(cellOf(state, i, j + 1), c["color"]))
        return R"({"cmd":"tap","i":)" + std::to_string(i) + R"(,"j":)" + std::to_string(j) + "}";
    }
  // Empty means that no horizontal pair exists; a vertical one may still be there, as only
  // right-hand neighbours are looked at.
  return {};
}

// Level 1 with only `moves` moves, as a file of its own beside a copy of its tileset.
std::filesystem::path shortLevel(const std::filesystem::path& dir, int moves) {
  const std::filesystem::path levels = std::filesystem::path(TC_SOURCE_DIR) / "resources/Levels";
  // Without an overwrite option copy_file throws when the target exists, so this helper can run
  // only once per folder.
  std::filesystem::copy_file(levels / "tileset.json", dir / "tileset.json");
  std::ifstream in(levels / "1.json");
  json level = json::parse(in);
  // The loop takes references so that the change lands in the level itself. A level with no
  // "moves" property would be written out unchanged.
  for (json& p : level["properties"])
    if (p["name"] == "moves") p["value"] = moves;
  auto file = dir / "short.json";
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before its path is returned and loaded.
  std::ofstream(file) << level.dump();
  return file;
}

}  // namespace

TEST(BoardLook, TheBoardFillsTheRoomBetweenTheTargetsAndTheBoostersAtEverySize) {
  // Three upright windows and one wide one: only 1280 x 720 takes the landscape branch below.
  for (const auto& [w, h] : {std::pair{450, 800}, {720, 1280}, {360, 640}, {1280, 720}}) {
    for (int level : {1, 10}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " level " + std::to_string(level));
      TempDataDir dir;
      GameSession game(dir.path, kEvening, std::pair{w, h});
      json loaded = game.must(R"({"cmd":"load","level":)" + std::to_string(level) + "}");
      game.must(R"({"cmd":"run","seconds":0.1})");
      tc::Engine& e = game.engine();
      tc::GameObject* fitObject = e.find("Board Fit");
      ASSERT_NE(fitObject, nullptr);
      auto* fit = fitObject->getComponent<BoardFit>();
      ASSERT_NE(fit, nullptr);

      const tc::Rect panel = screenRectOf(e, "UITarget");
      const tc::Rect bar = screenRectOf(e, "BoosterBar");
      const tc::Rect board = fit->BoardOnScreen();
      // A panel that was not found would have no height, and the board would then clear its lower
      // edge without proving anything.
      ASSERT_GT(panel.h, 0);
      ASSERT_GT(bar.h, 0);
      if (w > h) {
        // Landscape: the bars stand in a column at the left and the board fills the height beside them.
        EXPECT_GE(board.x, std::max(panel.x + panel.w, bar.x + bar.w)) << "the board runs under the bars";
        EXPECT_GE(board.y, 0);
        EXPECT_LE(board.y + board.h, static_cast<float>(e.screenHeight()));
        EXPECT_LE(board.x + board.w, static_cast<float>(e.screenWidth()));
        // Height is the limit in a wide window: at 720 high the board must be taller than 612,
        // while its width only has to stay on the screen.
        const float roomH = static_cast<float>(e.screenHeight());
        EXPECT_GT(board.h, 0.85f * roomH) << "the board leaves the room empty: " << board.h << " of " << roomH;
      } else {
        EXPECT_GE(board.y, panel.y + panel.h) << "the board runs under the target panel";
        EXPECT_LE(board.y + board.h, bar.y) << "the board runs under the booster bar";
        EXPECT_GE(board.x, 0);
        EXPECT_LE(board.x + board.w, static_cast<float>(e.screenWidth()));
        // Width is the limit in an upright window: at 450 wide the board must be wider than 382.5,
        // while its height only has to fit between the two bars.
        const float roomW = static_cast<float>(e.screenWidth());
        EXPECT_GT(board.w, 0.85f * roomW) << "the board leaves the room empty: " << board.w << " of " << roomW;
      }

      // A cell's centre on screen is where the pointer finds that cell's piece.
      itemGrid* g = boardOf(e);
      ASSERT_NE(g, nullptr);
      for (const auto& [i, j] : {std::pair{0, 0}, {g->rows() - 1, g->columns() - 1}, {g->rows() / 2, 0}}) {
        Node* n = g->GetNode(i, j);
        // A board may have holes, so a sampled cell with no node or no piece is passed over, not
        // failed.
        if (!n || !n->item) continue;
        const tc::Vec2 at = e.worldToScreen(n->item->transform().position());
        EXPECT_EQ(g->ItemAtScreen(at), n->item.get()) << "cell " << i << "," << j;
      }
      game.must(R"({"cmd":"settle"})");
      const json tap = game.must(R"({"cmd":"tap","i":0,"j":0})");
      // The comparison uses the state from the load reply, so it also relies on settling to leave
      // the corner piece as it was loaded.
      EXPECT_EQ(tap["item"], cellOf(loaded["state"], 0, 0)["item"]);
    }
  }
}

// Finds a piece with no partner, taps it, samples the drawing frame by frame, and finally compares
// the settled state with the one from before the tap.
TEST(BoardLook, ALoneTapShakesItsPieceAndChangesNothingElse) {
  TempDataDir dir;
  GameSession game(dir.path);
  json state;
  std::pair<int, int> lone{-1, -1};
  // The pieces depend on the seed, so seeds 1 to 39 are tried until one deals a lone piece. The
  // state kept is the settled one of that same seed, which makes it the baseline for the final
  // comparison.
  for (int seed = 1; seed < 40 && lone.first < 0; ++seed) {
    game.must(R"({"cmd":"load","level":1,"seed":)" + std::to_string(seed) + "}");
    state = game.must(R"({"cmd":"settle","state":true})")["state"];
    lone = lonePiece(state);
  }
  ASSERT_GE(lone.first, 0) << "no seed gave a piece without a partner";
  itemGrid* g = boardOf(game.engine());
  ASSERT_NE(g, nullptr);
  // This pointer is used across all the frames below, which works because a lone tap must not
  // clear the piece.
  Item* piece = g->GetNode(lone.first, lone.second)->item.get();
  ASSERT_NE(piece, nullptr);
  auto* sprite = piece->gameObject()->getComponent<tc::SpriteRenderer>();
  const tc::Vec3 rest = piece->transform().position();

  game.must(R"({"cmd":"tap","i":)" + std::to_string(lone.first) + R"(,"j":)" + std::to_string(lone.second) + "}");
  float widest = 0;
  // Twelve frames of 0.016 s cover about 0.19 s. The largest absolute offset is kept, because a
  // single sample could fall where the swing passes through the middle.
  for (int frame = 0; frame < 12; ++frame) {
    game.must(R"({"cmd":"run","seconds":0.016})");
    widest = std::max(widest, std::fabs(sprite->drawOffset.x));
    // Only the drawing moves: the piece and what the pointer hits stay on the cell.
    EXPECT_EQ(piece->transform().position(), rest);
  }
  EXPECT_GT(widest, 0.02f) << "the piece did not shake";
  game.must(R"({"cmd":"run","seconds":0.5})");
  // The offset must be exactly zero, not merely small, so the shake has to end by resetting it.
  EXPECT_EQ(sprite->drawOffset.x, 0);
  EXPECT_EQ(sprite->drawOffset.y, 0);

  const json after = game.must(R"({"cmd":"settle","state":true})")["state"];
  // Comparing the whole cell list catches a change anywhere on the board, and the equal move count
  // shows that a lone tap costs no move.
  EXPECT_EQ(after["cells"], state["cells"]);
  EXPECT_EQ(after["moveLeft"], state["moveLeft"]);
  EXPECT_EQ(after["score"], state["score"]);
  EXPECT_EQ(after["targets"], state["targets"]);
}

TEST(BoardLook, TheLosePopupShowsTheTargetsThatWereMissed) {
  TempDataDir dir;
  GameSession game(dir.path);
  const auto file = shortLevel(dir.path, 2);
  // Dumping the path as JSON adds the quotes and escapes, so a path with special characters still
  // makes a valid command.
  json state = game.must(R"({"cmd":"load","seed":3,"file":)" + json(file.string()).dump() + "}")["state"];
  state = game.must(R"({"cmd":"settle","state":true})")["state"];
  // Two taps use up both moves. The state is read again after each one, since clearing a group
  // shifts the board and the next pair must come from the new layout.
  for (int taps = 0; taps < 2; ++taps) {
    const std::string tap = pairTap(state);
    ASSERT_FALSE(tap.empty());
    game.must(tap);
    state = game.must(R"({"cmd":"settle","state":true})")["state"];
  }
  game.must(R"({"cmd":"run","seconds":0.6})");
  const json ui = game.must(R"({"cmd":"ui"})");
  ASSERT_TRUE(hasPopup(ui, "LosePopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "LosePopup(Clone)/MissedCaption"), "Still to collect");

  itemGrid* g = boardOf(game.engine());
  ASSERT_NE(g, nullptr);
  tc::GameObject* missed = game.engine().find("Canvas")->transform().find("LosePopup(Clone)/Missed");
  ASSERT_NE(missed, nullptr);
  int shown = 0;
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    tc::GameObject* s = missed->transform().find("Target" + std::to_string(slot));
    ASSERT_NE(s, nullptr);
    const int left = g->TargetLeft(slot);
    // A slot whose target is met, or that has no target, must be hidden, so the popup lists only
    // what is still owed.
    EXPECT_EQ(s->activeSelf(), left > 0);
    if (left <= 0) continue;
    ++shown;
    EXPECT_EQ(textOf(ui, "LosePopup(Clone)/Missed/Target" + std::to_string(slot) + "/Amount"), std::to_string(left));
    auto* icon = s->transform().find("Icon")->getComponent<tc::Image>();
    ASSERT_TRUE(icon && icon->sprite);
    // Slots count from 1 and the state's list from 0, so slot 1 reads entry 0. Any colour other
    // than 1 is taken as red, which fits only a level that asks for these two.
    const int colour = state["targets"][static_cast<size_t>(slot - 1)]["color"];
    EXPECT_EQ(icon->sprite,
              game.engine().resources().sprite(colour == 1 ? "Prefabs/items/bluebox" : "Prefabs/items/redbox"));
  }
  // The loop alone would pass with every slot hidden and nothing left; this count rules that out.
  EXPECT_EQ(shown, 2) << "level 1 asks for blue and red, and two taps finish neither";
}

TEST(BoardLook, LeavingThroughPauseAsksFirstAndStayingKeepsTheLevelAndTheLife) {
  TempDataDir dir;
  GameSession game(dir.path);
  // The level is entered through the map and its popup, not by a load command, because the test is
  // about the life that this way in spends.
  game.must(R"({"cmd":"press","name":"Level 1"})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"press","path":"Canvas/LevelPopup(Clone)/PlayButton"})");
  ASSERT_EQ(game.must(R"({"cmd":"settle"})")["scene"], "Play");
  LifeState* lives = LifeState::Find(game.engine());
  ASSERT_NE(lives, nullptr);
  // Taken after the level has started, so it is the count that both staying and leaving must
  // preserve.
  const int livesInLevel = lives->life;
  EXPECT_EQ(livesInLevel, lives->maxLife - 1) << "starting the level spends one";

  game.must(R"({"cmd":"press","name":"SettingsButton"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  // Pressing the map button must only raise the question: the scene checked below is still the
  // level.
  game.must(R"({"cmd":"press","name":"MapButton"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  json ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Play");
  ASSERT_TRUE(hasPopup(ui, "LeavePopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(textOf(ui, "LeavePopup(Clone)/TitleRibbon/Title"), "Leave?");
  EXPECT_EQ(textOf(ui, "LeavePopup(Clone)/Line"), "You will lose a life");
  EXPECT_EQ(textOf(ui, "LeavePopup(Clone)/LifeCost"), "-1");

  // Staying (by its button, or the back key) keeps the level, its pause popup and the life.
  game.must(R"({"cmd":"press","name":"StayButton"})");
  game.must(R"({"cmd":"run","seconds":0.8})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Play");
  EXPECT_FALSE(hasPopup(ui, "LeavePopup(Clone)")) << ui["popups"].dump();
  EXPECT_TRUE(hasPopup(ui, "SettingsPopup(Clone)")) << ui["popups"].dump();
  EXPECT_EQ(lives->life, livesInLevel);
  // Pressing a button of the pause popup shows that it still works after the question was closed.
  // Replay raises the same popup under another title.
  game.must(R"({"cmd":"press","name":"ReplayButton"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(textOf(ui, "LeavePopup(Clone)/TitleRibbon/Title"), "Replay?");
  // Back must close only the question on top, as the next press needs the pause popup's map
  // button.
  game.must(R"({"cmd":"key","name":"back"})");
  game.must(R"({"cmd":"run","seconds":0.8})");
  ui = game.must(R"({"cmd":"ui"})");
  EXPECT_EQ(ui["scene"], "Play");
  EXPECT_FALSE(hasPopup(ui, "LeavePopup(Clone)")) << ui["popups"].dump();

  // Leaving after all goes to the map; the life spent on the level stays spent.
  game.must(R"({"cmd":"press","name":"MapButton"})");
  game.must(R"({"cmd":"run","seconds":0.6})");
  game.must(R"({"cmd":"press","name":"LeaveButton"})");
  EXPECT_EQ(game.must(R"({"cmd":"settle"})")["scene"], "Map");
  // The object is looked up again because the scene has changed. An equal count means leaving
  // takes no second life: a player who went from 5 to 4 on entering is still at 4 on the map.
  EXPECT_EQ(LifeState::Find(game.engine())->life, livesInLevel);
}

TEST(BoardLook, AClearedGroupsPointsRiseFromWhereItWasAndFade) {
  TempDataDir dir;
  GameSession game(dir.path);
  json state = game.must(R"({"cmd":"load","level":1,"seed":5})")["state"];
  state = game.must(R"({"cmd":"settle","state":true})")["state"];
  const std::string tap = pairTap(state);
  ASSERT_FALSE(tap.empty());
  game.must(tap);
  // Early enough for the label to be alive and late enough for the points to be counted. The later
  // checks fall at about 0.65 s and 1.25 s after the tap.
  game.must(R"({"cmd":"run","seconds":0.35})");
  json ui = game.must(R"({"cmd":"ui"})");
  // This is the first group cleared, so the total score equals that group's points and can be
  // compared with the label.
  const int score = game.must(R"({"cmd":"state"})")["state"]["score"];
  ASSERT_GT(score, 0);
  EXPECT_EQ(textOf(ui, "ScorePops/ScorePop"), "+" + std::to_string(score)) << "one label with the group's points";

  tc::GameObject* pop = game.engine().find("Canvas")->transform().find("ScorePops/ScorePop");
  ASSERT_NE(pop, nullptr);
  const float y0 = pop->transform().localPosition().y;
  game.must(R"({"cmd":"run","seconds":0.3})");
  EXPECT_GT(pop->transform().localPosition().y, y0) << "it rises";
  EXPECT_LT(pop->getComponent<tc::Text>()->color.a, 1.0f) << "and fades";
  game.must(R"({"cmd":"run","seconds":0.6})");
  // By now the label should be gone, so it is looked up by path in a fresh reply and not through
  // the pointer held above.
  EXPECT_EQ(textOf(game.must(R"({"cmd":"ui"})"), "ScorePops/ScorePop"), "(none)");
}

TEST(BoardLook, TheLevelsPanelsAndPopupsKeepTheirPartsInsideAtEverySize) {
  for (const auto& [w, h] : {std::pair{450, 800}, {720, 1280}, {360, 640}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TempDataDir dir;
    GameSession game(dir.path, kEvening, std::pair{w, h});
    // Written once per window size, each in its own folder. A single move means that one tap on a
    // pair is enough to bring up the lose popup.
    const auto file = shortLevel(dir.path, 1);
    json state = game.must(R"({"cmd":"load","level":10})")["state"];
    tc::Engine& e = game.engine();
    const tc::Rect screen{0, 0, static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())};
    tc::GameObject* canvas = e.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // The target panel's slots (icons, counts) stay on the panel; the booster bar on the screen.
    for (int slot = 1; slot <= 4; ++slot) {
      tc::GameObject* target = canvas->transform().find("UITarget/Target" + std::to_string(slot));
      ASSERT_NE(target, nullptr);
      // Slots are measured against the panel's picture. The count is ignored here, since a level
      // need not fill every slot.
      expectAllInside(e, *target, screenRectOf(e, "UITarget/Panel"), target->name);
    }
    EXPECT_GT(expectAllInside(e, *canvas->transform().find("BoosterBar"), screen, "BoosterBar"), 20);

    // The lose popup with its missed targets, and the question before leaving.
    state = game.must(R"({"cmd":"load","seed":3,"file":)" + json(file.string()).dump() + "}")["state"];
    state = game.must(R"({"cmd":"settle","state":true})")["state"];
    game.must(pairTap(state));
    game.must(R"({"cmd":"settle"})");
    game.must(R"({"cmd":"run","seconds":0.8})");
    canvas = e.find("Canvas");  // each level has a canvas of its own
    tc::GameObject* lose = canvas->transform().find("LosePopup(Clone)");
    ASSERT_NE(lose, nullptr);
    const tc::Rect losePanel = screenRectOf(e, "LosePopup(Clone)/Panel");
    // The panel is checked against the screen and then the parts against the panel, which together
    // keep the parts on the screen as well.
    EXPECT_TRUE(inside(losePanel, screen)) << describe(losePanel);
    EXPECT_GT(expectAllInside(e, *lose, losePanel, "LosePopup"), 15);

    // Loading another level replaces the canvas that held the lose popup, so the pause popup is
    // opened on a fresh one.
    game.must(R"({"cmd":"load","level":2})");
    game.must(R"({"cmd":"settle"})");
    game.must(R"({"cmd":"press","name":"SettingsButton"})");
    game.must(R"({"cmd":"run","seconds":0.6})");
    game.must(R"({"cmd":"press","name":"MapButton"})");
    game.must(R"({"cmd":"run","seconds":0.8})");
    canvas = e.find("Canvas");
    tc::GameObject* leave = canvas->transform().find("LeavePopup(Clone)");
    ASSERT_NE(leave, nullptr);
    const tc::Rect leavePanel = screenRectOf(e, "LeavePopup(Clone)/Panel");
    EXPECT_TRUE(inside(leavePanel, screen)) << describe(leavePanel);
    // The minimum is lower than for the lose popup because this one has fewer parts; it still
    // fails if the popup comes up nearly empty.
    EXPECT_GT(expectAllInside(e, *leave, leavePanel, "LeavePopup"), 6);
  }
}
