// A booster page speaks of the booster its level arms: the booster bar and the page read one
// table, and the words name that booster and no other.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "booster.h"
#include "core_data.h"
#include "game_session.h"
#include "help_popup.h"
#include "r_help.h"
#include "tutorial_pages.h"

namespace {

// How a player would read each booster's name on a page, kept apart from the game's table.
const std::map<BOOSTER_TYPE, std::string> kWord = {
    {BOOSTER_TYPE::SINGLE_BREAKER, "hammer"}, {BOOSTER_TYPE::COLUMN_BREAKER, "column"},
    {BOOSTER_TYPE::ROW_BREAKER, "row"},       {BOOSTER_TYPE::RAINBOW_BREAKER, "rainbow"},
    {BOOSTER_TYPE::OVEN_BREAKER, "oven"},
};
const std::map<BOOSTER_TYPE, std::string> kIcon = {
    {BOOSTER_TYPE::SINGLE_BREAKER, "single_breaker"}, {BOOSTER_TYPE::COLUMN_BREAKER, "column_breaker"},
    {BOOSTER_TYPE::ROW_BREAKER, "row_breaker"},       {BOOSTER_TYPE::RAINBOW_BREAKER, "rainbow_breaker"},
    {BOOSTER_TYPE::OVEN_BREAKER, "oven_breaker"},
};

bool names(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
    const size_t end = at + word.size();
    const bool endsWord = end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
    if (startsWord && endsWord) return true;
  }
  return false;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TEST(TutorialWords, EachBoosterPageNamesTheBoosterItsLevelArms) {
  std::map<int, BOOSTER_TYPE> levels;
  for (const auto& [kind, word] : kWord) {
    const TutorialBooster* b = tutorial_boosters::ofKind(kind);
    ASSERT_TRUE(b) << word;
    EXPECT_TRUE(levels.emplace(b->level, kind).second) << "two boosters on level " << b->level;
    const HelpPage* page = tutorial::find(b->level, 2);
    ASSERT_TRUE(page) << "level " << b->level;
    const std::string text = lowered(page->text);
    EXPECT_TRUE(names(text, word)) << "level " << b->level << " arms the " << word << ": " << page->text;
    for (const auto& [other, otherWord] : kWord) {
      if (other == kind) continue;
      EXPECT_FALSE(names(text, otherWord)) << "level " << b->level << ": " << page->text;
    }
    EXPECT_EQ(page->picture, "UI/Boosters/" + kIcon.at(kind)) << "level " << b->level;
  }
  EXPECT_EQ(levels.size(), 5u);
}

// In the game: the booster whose press brings level 12's second page is the one that page names.
TEST(TutorialWords, TheRowBreakerLevelShowsTheRowBreakerPage) {
  TempDataDir dir;
  GameSession game(dir.path);
  CoreData::instance->SaveOpendedLevel(12);
  game.must(R"({"cmd":"load","level":12,"tutorial":true})");
  game.must(R"({"cmd":"settle"})");
  game.must(R"({"cmd":"run","seconds":1})");
  R_Help* help = R_Help::instance.get();
  ASSERT_TRUE(help && help->current);
  ASSERT_EQ(help->current->name, "Level 12 Step 1");
  game.must(R"({"cmd":"booster","type":"ROW_BREAKER","count":2})");
  game.must(R"({"cmd":"run","seconds":0.1})");
  ASSERT_TRUE(help->current);
  ASSERT_EQ(help->current->name, "Level 12 Step 2");
  std::string shown;
  for (const tc::Text* t : help->current->getComponentsInChildren<tc::Text>()) shown += t->text + "\n";
  EXPECT_TRUE(names(lowered(shown), "row")) << shown;
  EXPECT_FALSE(names(lowered(shown), "column")) << shown;
}
