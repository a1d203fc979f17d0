// Every screen at every window size a player may have: no label too big for its box or out of
// its banner, nothing touching an icon, off the screen, or lying over a button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "layout_check.h"
#include "layout_screens.h"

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

// Faults that the work on the map's and the level's look is mending at the same time as this
// test was written: reported, not failed on. Take an entry out once its fault is gone.
struct Known {
  const char* element;  // a path; "*" stands for one name
  const char* words;    // part of the message
  const char* why;
};
constexpr Known kKnown[] = {
    {"Canvas/TopBar/Coins/CoinIcon", "lies outside the screen", "the top bar's coin is cut at the screen's edge"},
    {"Canvas/BoosterBar/*/Amount", "touches Canvas/BoosterBar/", "booster counts are to become readable pills"},
    {"Canvas/UITarget/*/Amount", "touches Canvas/UITarget/", "target counts are to sit on their own badges"},
};

bool matches(std::string_view pattern, std::string_view path) {
  while (!pattern.empty()) {
    const size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == path;
    if (path.substr(0, star) != pattern.substr(0, star)) return false;
    path.remove_prefix(star);
    pattern.remove_prefix(star + 1);
    const size_t slash = path.find('/');
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash);
  }
  return path.empty();
}

const Known* known(const layout::Problem& p) {
  for (const Known& k : kKnown)
    if (matches(k.element, p.element) && p.message.find(k.words) != std::string::npos) return &k;
  return nullptr;
}

class Layout : public testing::TestWithParam<Case> {};

TEST_P(Layout, NothingOverflowsOrHides) {
  const Case& c = GetParam();
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("tc-layout-" + std::to_string(::getpid()) + "-" + c.screen.name + "-" + c.size.name()))
                              .string();
  {
    layout::Session session(dir, c.size, true, c.screen.scripted);
    c.screen.open(session);
    std::vector<layout::Problem> problems;
    for (layout::Problem& p : layout::check(session.engine())) {
      if (const Known* k = known(p))
        std::printf("known: %s: %s (%s)\n", p.element.c_str(), p.message.c_str(), k->why);
      else
        problems.push_back(std::move(p));
    }
    EXPECT_TRUE(problems.empty()) << c.screen.name << " at " << c.size.name() << ":\n" << layout::describe(problems);
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout, testing::ValuesIn(cases()), [](const testing::TestParamInfo<Case>& i) {
  std::string n = i.param.screen.name + "_" + i.param.size.name();
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
