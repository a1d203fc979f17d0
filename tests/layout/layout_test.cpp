// Every screen at every window size a player may have: no label too big for its box or out of
// its banner, nothing touching an icon, off the screen, or lying over a button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "layout_check.h"
#include "layout_screens.h"
#include "shape_layout.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace {

struct Case {
  layout::Screen screen;
  layout::WindowSize size;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const layout::Screen& s : layout::screens())
    for (const layout::WindowSize& w : layout::windowSizes()) out.push_back({s, w});
  return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.screen.name << " at " << c.size.name(); }

class Layout : public testing::TestWithParam<Case> {};

TEST_P(Layout, NothingOverflowsOrHides) {
  const Case& c = GetParam();
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("tc-layout-" + std::to_string(::getpid()) + "-" + c.screen.name + "-" + c.size.name()))
                              .string();
  {
    layout::Session session(dir, c.size, true, c.screen.scripted);
    c.screen.open(session);
    const std::vector<layout::Problem> problems = layout::check(session.engine());
    EXPECT_TRUE(problems.empty()) << c.screen.name << " at " << c.size.name() << ":\n" << layout::describe(problems);
  }
  std::filesystem::remove_all(dir);
}

// The top bar's counts at their longest, a 5-digit coin count and every star won: each one line
// and read at a glance, not shrunk to a speck to squeeze in.
TEST(TopBar, LongestCountsStayOneReadableLine) {
  for (const layout::WindowSize& size : layout::windowSizes()) {
    SCOPED_TRACE(size.name());
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("tc-layout-" + std::to_string(::getpid()) + "-top-bar-" + size.name()))
                                .string();
    {
      layout::Session session(dir, size, true);
      session.map(10000);
      const std::pair<const char*, const char*> counts[] = {{"Canvas/TopBar/Coins/CoinText", "10000"},
                                                            {"Canvas/TopBar/Stars/StarText", "275/300"}};
      for (const auto& [path, value] : counts) {
        tc::GameObject* go = session.engine().find(path);
        ASSERT_NE(go, nullptr) << path;
        auto* text = go->getComponent<tc::Text>();
        text->text = value;
        const tc::TextPlacement p = text->placement();
        EXPECT_EQ(p.fit.lines.size(), 1u) << path;
        // At least 14 px, and never below three quarters of the size asked for.
        const float scale = static_cast<float>(session.engine().screenHeight()) / 1280;
        EXPECT_GE(p.fit.px, 14) << path;
        EXPECT_GE(p.fit.px, 0.75f * static_cast<float>(text->fontSize) * scale) << path << " at " << p.fit.px << " px";
      }
      session.run(0.1f);
      EXPECT_EQ(layout::describe(layout::check(session.engine())), "");
    }
    std::filesystem::remove_all(dir);
  }
}

// A landscape window is laid out across its width: the map stands between two shelves that
// reach the screen's edges, and a level's board beside its column of bars; a portrait one keeps
// its phone layout and shows no shelves.
TEST(Landscape, TheWidthIsUsedNotLeftAsBars) {
  for (const layout::WindowSize& size : layout::windowSizes()) {
    SCOPED_TRACE(size.name());
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("tc-layout-" + std::to_string(::getpid()) + "-landscape-" + size.name()))
                                .string();
    {
      layout::Session session(dir, size, true);
      tc::Engine& e = session.engine();
      const bool wide = size.w > size.h;
      EXPECT_EQ(e.screenWidth(), wide ? size.w : size.h * 9 / 16) << "the view is the whole landscape window";
      session.map();
      for (const char* side : {"Canvas/SideLeft", "Canvas/SideRight"}) {
        tc::GameObject* go = e.find(side);
        EXPECT_EQ(go != nullptr, wide) << side;
        if (!go) continue;
        const tc::Rect r = shape_layout::screenRect(e, *go);
        EXPECT_LE(std::min(r.x, e.screenWidth() - (r.x + r.w)), 1.f) << side << " reaches its edge";
        EXPECT_GT(r.w, 0.25f * static_cast<float>(e.screenWidth())) << side;
      }
      session.level(10);
      tc::GameObject* top = e.find("Canvas/UITop");
      ASSERT_NE(top, nullptr);
      const tc::Rect bar = shape_layout::screenRect(e, *top);
      if (wide)
        EXPECT_LT(bar.x + bar.w, 0.4f * static_cast<float>(e.screenWidth()))
            << "the bars stand in a column at the left";
      else
        EXPECT_NEAR(bar.x + bar.w / 2, 0.5f * static_cast<float>(e.screenWidth()), 2) << "the top bar stays centred";
    }
    std::filesystem::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout, testing::ValuesIn(cases()), [](const testing::TestParamInfo<Case>& i) {
  std::string n = i.param.screen.name + "_" + i.param.size.name();
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
