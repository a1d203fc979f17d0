// Every screen at every window size a player may have: no label too big for its box or out of
// its banner, nothing touching an icon, off the screen, or lying over a button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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

INSTANTIATE_TEST_SUITE_P(Screens, Layout, testing::ValuesIn(cases()), [](const testing::TestParamInfo<Case>& i) {
  std::string n = i.param.screen.name + "_" + i.param.size.name();
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
