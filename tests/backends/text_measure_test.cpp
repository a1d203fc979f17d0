// The engine's own text measuring (what every label is fitted with, headless too) against what the
// window draws: the same size, the same glyphs in the same places, the same pixels, in any script.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "software_target.h"
#include "tc/sdl/text_renderer.h"
#include "tc/text_shaper.h"

namespace {

// Built on the first call and then shared, so callers that want to add texts take a copy.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> texts = {
      "Column Breaker",
      "Rainbow Breaker",
      "5 More Moves",
      "10000",
      "1234567",
      "Coin Shop",
      "Level 100",
      "Score: 123456",
      "00:29:59",
      "Leave the game for now?",
      "Watch a video: +20 coins",
      "Zoë Ωmega",
      "Ærøskøbing",
      "WWWWWWWWWW",
      "iiiiiiiiii",
      "ffjjff",
      "AV To Ty Yo LT",
      "f)",
      "j,",
      "é à ü ß ñ ç",
      "\"quoted\" (parens) [brackets] {braces}",
      "½ ¾ – — … ’",
      "Александра Петрова",
      // Names from every script the server accepts, and mixed ones.
      "שלום",
      "Zoë 李 שלום 🙂",
      "سلام عليكم",
      "مريم 2024",
      "李小龍",
      "さくら",
      "김민준",
      "🙂🎉👍🏽",
      "👨‍👩‍👧",
      "(שלום) [abc]",
      "नमस्ते",
      "สวัสดี",
  };
  return texts;
}

// Seeded strings of letters, digits, punctuation, accented letters and other scripts.
std::vector<std::string> randomTexts() {
  // Each entry is a whole UTF-8 character, so joining entries at random cannot cut a multi-byte
  // sequence in half.
  const std::vector<std::string> pool = {"a", "b", "e", "f", "g", "i", "j", "l", "m",  "o",  "r",    "t", "w", "y",
                                         "A", "J", "L", "T", "V", "W", "Y", "0", "1",  "4",  "7",    " ", ".", ",",
                                         "-", "!", "?", "'", "é", "Ö", "ß", "Ł", "Ω",  "ç",  "…",    "%", "/", "+",
                                         "ש", "ל", "ו", "ם", "س", "ل", "ا", "م", "李", "龍", "🙂", "ض"};
  // A fixed seed, and plain remainders instead of a standard distribution, give the same strings
  // on every run and platform, so a failure can be repeated.
  std::mt19937 rng(20);
  std::vector<std::string> out;
  for (int n = 0; n < 120; ++n) {
    std::string s;
    // A remainder of 0 gives 1 entry and 19 gives 20, so no string is empty.
    const int len = 1 + static_cast<int>(rng() % 20);
    for (int k = 0; k < len; ++k) s += pool[rng() % pool.size()];
    out.push_back(s);
  }
  return out;
}

using Target = SoftwareTarget;

// A fresh shaper of its own, as a headless run has.
const tc::TextShaper& twin() {
  // Made on first use and kept for both tests. It is a separate object from the window's shaper,
  // so the comparisons set two independently built instances side by side.
  static const tc::TextShaper one;
  return one;
}

TEST(TextMeasure, WindowMeasuresAndPlacesAsTheHeadlessTwin) {
  Target t(4, 4);
  tc::TextRenderer window(t.renderer);
  if (!window.ready() || !twin().ready()) GTEST_SKIP() << "no DejaVu fonts (fonts-dejavu-core)";
  std::vector<std::string> texts = corpus();
  for (std::string& s : randomTexts()) texts.push_back(std::move(s));
  for (bool bold : {false, true})
    for (int px = 6; px <= 110; px += 1)
      for (const std::string& s : texts) {
        // The ASSERT ends the test at the first difference; a systematic mismatch would otherwise
        // be reported for every size, weight and text.
        const tc::LineSize drawn = window.measure(s, px, bold), measured = twin().line(s, px, bold);
        ASSERT_EQ(drawn, measured) << '"' << s << "\" at " << px << " px" << (bold ? " bold" : "");
      }
  for (bool bold : {false, true})
    for (int px = 6; px <= 110; ++px) EXPECT_EQ(window.lineSkip(px, bold), twin().lineSkip(px, bold)) << px << " px";
  // The same glyphs at the same places, in visual order.
  for (const std::string& s : texts) {
    const tc::ShapedLine a = window.shaper()->shape(s, 30, false), b = twin().shape(s, 30, false);
    // The loop below indexes both glyph lists with one counter, so equal lengths must be certain
    // first.
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << s;
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
      EXPECT_EQ(a.glyphs[i].glyph, b.glyphs[i].glyph) << s;
      EXPECT_EQ(a.glyphs[i].x, b.glyphs[i].x) << s;
      // A glyph number means something only within its font, so the font must match too. Each
      // shaper looks up its own font value, and the files behind them are compared.
      EXPECT_EQ(window.shaper()->fontFile(a.glyphs[i].font), twin().fontFile(b.glyphs[i].font)) << s;
    }
  }
}

// Drawn in a window, white on black: each line's picture has the measured size, and every pixel
// is the headless twin's picture of it (so the ink also stays inside the measured box).
TEST(TextMeasure, WindowDrawsTheHeadlessTwinsPicture) {
  std::vector<std::string> texts = corpus();
  const std::vector<std::string> extra = randomTexts();
  // Only the first 30 random strings, since each one is drawn and compared pixel by pixel at five
  // sizes in two weights.
  texts.insert(texts.end(), extra.begin(), extra.begin() + 30);
  for (int px : {9, 14, 24, 37, 60})
    for (bool bold : {false, true})
      for (const std::string& s : texts) {
        const tc::LineSize size = twin().line(s, px, bold);
        const tc::LineRaster want = twin().raster(s, px, bold);
        ASSERT_EQ(want.w, size.w) << s;
        ASSERT_EQ(want.h, size.h) << s;
        // A black border around the measured box. Ink that spills up to 3 pixels over an edge
        // lands on the surface and is caught, instead of being cut off.
        const int margin = 3;
        Target t(size.w + 2 * margin, size.h + 2 * margin);
        SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
        SDL_RenderClear(t.renderer);
        {
          tc::TextRenderer window(t.renderer);
          if (!window.ready()) GTEST_SKIP() << "no DejaVu fonts (fonts-dejavu-core)";
          // Checked before drawing, because the box given to the command below is built from the
          // twin's size.
          ASSERT_EQ(window.drawnSize(s, px, bold), size) << s;
          tc::DrawCommand c;
          c.kind = tc::DrawCommand::Kind::Text;
          c.text = s;
          c.lines = {s};
          c.pixelSize = static_cast<float>(px);
          c.bold = bold;
          c.color = tc::Color::white();
          c.alignment = tc::TextAnchor::UpperLeft;
          c.inkMin = {static_cast<float>(margin), static_cast<float>(margin)};
          c.inkMax = {static_cast<float>(margin + size.w), static_cast<float>(margin + size.h)};
          c.lineSkip = twin().lineSkip(px, bold);
          window.draw(c);
          // Presented while the text renderer is still alive, since the queued drawing may use
          // textures that go away with it at the end of this block.
          SDL_RenderPresent(t.renderer);
        }
        int worst = 0, ink = 0;
        for (int y = 0; y < t.surface->h; ++y)
          for (int x = 0; x < t.surface->w; ++x) {
            const Uint8* p = t.pixel(x, y);
            const int gx = x - margin, gy = y - margin;
            const bool inside = gx >= 0 && gy >= 0 && gx < want.w && gy < want.h;
            // Stays black for pixels in the margin, so stray ink there counts as a difference.
            int expect[3] = {0, 0, 0};
            if (inside) {
              const size_t i = static_cast<size_t>(gy) * static_cast<size_t>(want.w) + static_cast<size_t>(gx);
              const float a = want.alpha[i] / 255.f;
              for (int k = 0; k < 3; ++k) {
                // White text on black makes each channel equal to the coverage: an alpha of 128
                // gives 128.
                float v = a * 255.f;
                if (!want.colour.empty()) {
                  // Where the picture has colours of its own, they are blended over the white ink
                  // by their own alpha. A channel of 200 with alpha 128 over no ink gives 200 *
                  // 128 / 255, about 100.4, which rounds to 100.
                  const float ca = want.colour[4 * i + 3] / 255.f;
                  v = want.colour[4 * i + static_cast<size_t>(k)] * ca + v * (1 - ca);
                }
                expect[k] = static_cast<int>(v + 0.5f);
              }
            }
            // Only the largest difference is kept, so a bad picture gives one failure instead of
            // one for each pixel.
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(p[k] - expect[k]));
            if (p[0] + p[1] + p[2] > 0) ++ink;
          }
        // A difference of up to 3 in 255 leaves room for rounding in the blending.
        EXPECT_LE(worst, 3) << '"' << s << "\" at " << px << " px" << (bold ? " bold" : "");
        // Without this, a blank window would pass against an equally blank twin.
        EXPECT_GT(ink, 0) << s;
      }
}

}  // namespace
