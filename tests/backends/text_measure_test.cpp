// The engine's own text measuring (what every label is fitted with, headless too) against the
// window's renderer: never narrower or shorter than what SDL_ttf draws, and close to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tc/sdl/text_renderer.h"
#include "tc/text_metrics.h"

namespace {

// Built on the first call and kept for the life of the process; the caller gets a reference and
// copies it before adding to it. Besides real labels it holds pairs whose glyphs may overlap or
// kern, such as "AV To" and "f)", where adding up plain advances could go wrong.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> texts = {
      "Column Breaker",
      "Rainbow Breaker",
      "Single Breaker",
      "5 More Moves",
      "Rainbow Piece",
      "Bomb Breaker",
      "10000",
      "99999",
      "1234567",
      "100",
      "Refill",
      "300",
      "Coin Shop",
      "Lives",
      "Level 100",
      "Score: 123456",
      "Free spin",
      "00:29:59",
      "Ready!",
      "Play",
      "Quit?",
      "Stay",
      "Leave the game for now?",
      "Your coins",
      "Watch a video: +20 coins",
      "Targets",
      "Boosters",
      "Sign in to see the best",
      "Zoë Ωmega",
      "Ærøskøbing",
      "WWWWWWWWWW",
      "iiiiiiiiii",
      "ffjjff",
      "AV To Ty Yo LT",
      "f)",
      "r.",
      "j,",
      "Wo We Ya Pa",
      "+",
      "x3",
      "II",
      "1 to 20 letters, shown to other players",
      "More levels coming soon!",
      "Keep playing with 5 more moves?",
      "é à ü ß ñ ç",
      "\"quoted\" (parens) [brackets] {braces}",
      "½ ¾ – — … ’",
      "Day 5",
      "Claim",
      "Spin",
  };
  return texts;
}

// Seeded strings of letters, digits, punctuation and accented letters, as names and counts may be.
std::vector<std::string> randomTexts() {
  // Entries are whole strings rather than chars because "é" or "…" takes several bytes in UTF-8;
  // picking single bytes would produce broken text.
  const std::vector<std::string> pool = {"a", "b", "e", "f", "g", "i", "j", "l", "m", "o", "r", "t", "w", "y",
                                         "A", "J", "L", "T", "V", "W", "Y", "0", "1", "4", "7", " ", ".", ",",
                                         "-", "!", "?", "'", "é", "Ö", "ß", "Ł", "Ω", "ç", "…", "%", "/", "+"};
  // With a fixed seed the same strings come back in every run, so a failing text can be
  // reproduced.
  std::mt19937 rng(20);
  std::vector<std::string> out;
  for (int n = 0; n < 200; ++n) {
    std::string s;
    // Between 1 and 24 pool entries, so no string is empty; the byte length can be larger.
    const int len = 1 + static_cast<int>(rng() % 24);
    for (int k = 0; k < len; ++k) s += pool[rng() % pool.size()];
    out.push_back(s);
  }
  return out;
}

TEST(TextMeasure, NeverUndercutsTheWindowAndStaysClose) {
  // Measuring draws nothing, so no SDL renderer is handed over.
  tc::TextRenderer window(nullptr);
  if (!window.ready()) GTEST_SKIP() << "no DejaVu fonts (fonts-dejavu-core)";
  tc::FontMetrics twin;
  // A failure and not a skip: the window's renderer has just found its fonts, so the twin must
  // find them too.
  ASSERT_TRUE(twin.ready());
  std::vector<std::string> texts = corpus();
  for (std::string& s : randomTexts()) texts.push_back(std::move(s));
  for (bool bold : {false, true})
    for (int px = 6; px <= 110; px += 1)
      for (const std::string& s : texts) {
        const tc::LineSize real = window.measure(s, px, bold);
        const tc::LineSize ours = twin.line(s, px, bold);
        // Too small would let a fitted label spill over when drawn, so the first such case ends
        // the test, while a loose fit below is reported and the loop goes on.
        ASSERT_GE(ours.w, real.w) << '"' << s << "\" at " << px << " px" << (bold ? " bold" : "");
        ASSERT_GE(ours.h, real.h) << '"' << s << "\" at " << px << " px" << (bold ? " bold" : "");
        // The slack is a twelfth of the drawn width but at least 2 pixels: a 240 pixel line may
        // measure up to 260, a 12 pixel one up to 14.
        EXPECT_LE(ours.w - real.w, std::max(2, real.w / 12))
            << '"' << s << "\" at " << px << " px" << (bold ? " bold" : "") << ": " << ours.w << " against " << real.w;
      }
  for (bool bold : {false, true})
    for (int px = 6; px <= 110; ++px) {
      // The line step may be equal or one pixel larger, since any shortfall would add up over the
      // lines of a wrapped label.
      EXPECT_GE(twin.lineSkip(px, bold), window.lineSkip(px, bold)) << px << " px";
      EXPECT_LE(twin.lineSkip(px, bold), window.lineSkip(px, bold) + 1) << px << " px";
    }
}

}  // namespace
