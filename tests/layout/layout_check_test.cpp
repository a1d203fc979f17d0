// The layout checker on small hand-made screens: each fault it must name, and the layouts it
// must leave alone.
#include "layout_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tc/components.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace {

// A 720 x 1280 screen: one reference unit is one pixel, the origin in the middle.
struct Screen {
  tc::Engine e{{.screenW = 720, .screenH = 1280}};
  tc::GameObject* canvas;
  Screen() {
    tc::GameObject* c = e.createObject("Main Camera");
    c->tag = "MainCamera";
    c->addComponent<tc::Camera>()->orthographicSize = 6.4f;
    canvas = e.createObject("Canvas");
    canvas->addComponent<tc::Canvas>();
  }
  tc::GameObject* element(tc::GameObject* parent, const std::string& name, tc::Vec2 at, tc::Vec2 size) {
    tc::GameObject* go = e.createObject(name, parent ? parent : canvas);
    go->transform().setLocalPosition({at.x, at.y, 0});
    go->addComponent<tc::UIRect>()->size = size;
    return go;
  }
  tc::Image* picture(tc::GameObject* parent, const std::string& name, tc::Vec2 at, tc::Vec2 size) {
    return element(parent, name, at, size)->addComponent<tc::Image>();
  }
  tc::Text* label(tc::GameObject* parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                  int fontSize = 40) {
    auto* t = element(parent, name, at, size)->addComponent<tc::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->wrap = false;
    return t;
  }
  tc::Button* button(tc::GameObject* parent, const std::string& name, tc::Vec2 at, tc::Vec2 size) {
    return picture(parent, name, at, size)->gameObject()->addComponent<tc::Button>();
  }
  std::vector<layout::Problem> check() {
    e.frame(1.0f / 60);
    return layout::check(e);
  }
};

// The first problem is on that element and says that; with `only`, it is the one problem.
void expectOne(const std::vector<layout::Problem>& problems, const std::string& element, const std::string& words,
               bool only = true) {
  ASSERT_FALSE(problems.empty());
  if (only) {
    ASSERT_EQ(problems.size(), 1u) << layout::describe(problems);
  }
  EXPECT_EQ(problems[0].element, element);
  EXPECT_NE(problems[0].message.find(words), std::string::npos) << problems[0].message;
}

TEST(LayoutCheck, NamesALabelTooBigForItsBannerOrOutOfIt) {
  {
    Screen s;  // a title that may not shrink, on a banner too short for it
    tc::Image* banner = s.picture(nullptr, "Banner", {0, 0}, {300, 90});
    s.label(banner->gameObject(), "Title", "Rainbow Breaker", {0, 0}, {300, 90}, 50)->shrinkToFit = false;
    expectOne(s.check(), "Canvas/Banner/Title", "does not fit its box", false);  // and so spills out
  }
  {
    Screen s;  // the label's own box is wider than the banner it is written on
    tc::Image* banner = s.picture(nullptr, "Banner", {0, 0}, {300, 90});
    s.label(banner->gameObject(), "Title", "Rainbow Breaker", {0, 0}, {500, 90}, 50);
    expectOne(s.check(), "Canvas/Banner/Title", "spills out of Canvas/Banner");
  }
  {
    Screen s;  // shrunk into its box, it is fine
    tc::Image* banner = s.picture(nullptr, "Banner", {0, 0}, {300, 90});
    s.label(banner->gameObject(), "Title", "Rainbow Breaker", {0, 0}, {300, 90}, 50);
    EXPECT_TRUE(s.check().empty()) << layout::describe(s.check());
  }
}

TEST(LayoutCheck, NamesALabelTouchingAnIconOrAnotherLabel) {
  {
    Screen s;  // a count in a pill, its box running under the "+" beside it
    tc::Image* pill = s.picture(nullptr, "Coins", {0, 0}, {200, 74});
    s.picture(pill->gameObject(), "Plus", {80, 0}, {50, 50});
    s.label(pill->gameObject(), "CoinText", "10000", {0, 0}, {190, 70});
    expectOne(s.check(), "Canvas/Coins/CoinText", "touches Canvas/Coins/Plus");
  }
  {
    Screen s;  // two captions on top of each other
    s.label(nullptr, "Caption", "Score", {0, 20}, {300, 60});
    s.label(nullptr, "Value", "12345", {0, 0}, {300, 60});
    expectOne(s.check(), "Canvas/Caption", "overlaps the text Canvas/Value");
  }
  {
    Screen s;  // a title on its ribbon, the ribbon over the panel's edge: what it sits on
    s.picture(nullptr, "Panel", {0, 0}, {600, 600});
    tc::Image* ribbon = s.picture(nullptr, "Ribbon", {0, 300}, {440, 100});
    s.label(ribbon->gameObject(), "Title", "Lives", {0, 0}, {420, 90});
    EXPECT_TRUE(s.check().empty()) << layout::describe(s.check());
  }
}

TEST(LayoutCheck, NamesWhatLiesOffTheScreenOrOverAButton) {
  {
    Screen s;
    s.picture(nullptr, "Coin", {-350, 0}, {80, 80});  // half past the left edge
    expectOne(s.check(), "Canvas/Coin", "lies outside the screen");
  }
  {
    Screen s;
    s.button(nullptr, "Play", {0, 0}, {200, 100});
    s.picture(nullptr, "Sticker", {0, 0}, {120, 60});  // drawn later, over the button's middle
    const auto problems = s.check();
    expectOne(problems, "Canvas/Play", "lies under Canvas/Sticker");
  }
  {
    Screen s;
    s.button(nullptr, "Stay", {-60, 0}, {200, 100});
    s.button(nullptr, "Quit", {100, 0}, {200, 100});
    const auto problems = s.check();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.back().element, "Canvas/Quit");
    EXPECT_NE(problems.back().message.find("overlaps the button Canvas/Stay"), std::string::npos);
  }
}

TEST(LayoutCheck, LeavesAloneWhatADimmedPopupCoversAndAListScrollingUnderItsBar) {
  {
    Screen s;  // a fault under a popup's dimming is not in play
    s.picture(nullptr, "Coin", {-350, 0}, {80, 80});
    s.picture(nullptr, "Dim", {0, 0}, {720, 1280});
    s.label(nullptr, "Question", "Quit?", {0, 0}, {300, 80});
    EXPECT_TRUE(s.check().empty()) << layout::describe(s.check());
  }
  {
    Screen s;  // a level button scrolled half under the top bar and past the screen's top
    tc::GameObject* view = s.element(nullptr, "ScrollView", {0, 0}, {720, 1280});
    auto* scroll = view->addComponent<tc::ScrollRect>();
    scroll->clip = false;
    tc::GameObject* content = s.element(view, "Content", {0, 0}, {720, 3000});
    scroll->content = content;
    s.button(content, "Level 8", {0, 640}, {120, 120});
    tc::Image* bar = s.picture(nullptr, "TopBar", {0, 600}, {720, 100});
    s.button(bar->gameObject(), "Coins", {0, 0}, {200, 74});
    EXPECT_TRUE(s.check().empty()) << layout::describe(s.check());
  }
}

}  // namespace
