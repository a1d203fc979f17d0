// Shaping as a player reads it: right-to-left words in visual order, Arabic letters joined,
// kerning applied, every script of a name drawn from a font that has it, and the fallback fonts
// opened only once a character needs them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tc/text_shaper.h"

namespace tc {
namespace {

std::vector<uint32_t> clusters(const ShapedLine& l) {
  std::vector<uint32_t> out;
  for (const PlacedGlyph& g : l.glyphs) out.push_back(g.cluster);
  return out;
}

class TextShaping : public testing::Test {
 protected:
  void SetUp() override {
    if (!shaper.ready()) GTEST_SKIP() << "no DejaVu fonts (fonts-dejavu-core)";
  }
  TextShaper shaper;
};

TEST_F(TextShaping, RightToLeftRunsAreDrawnInVisualOrder) {
  // "שלום": four letters of two bytes each, drawn right to left, so the last one comes first.
  const ShapedLine hebrew = shaper.shape("שלום", 30, false);
  EXPECT_TRUE(hebrew.rightToLeft);
  EXPECT_EQ(clusters(hebrew), (std::vector<uint32_t>{6, 4, 2, 0}));

  // A mixed name: the Latin and Chinese parts left to right, the Hebrew word reversed in place.
  const std::string mixed = "Zoë 李 שלום 🙂";
  const ShapedLine m = shaper.shape(mixed, 30, false);
  EXPECT_FALSE(m.rightToLeft);
  EXPECT_EQ(clusters(m), (std::vector<uint32_t>{0, 1, 2, 4, 5, 8, 15, 13, 11, 9, 17, 18}));
  for (size_t i = 1; i < m.glyphs.size(); ++i) EXPECT_GE(m.glyphs[i].x, m.glyphs[i - 1].x) << i;

  // Numbers inside a right-to-left name keep their own order.
  const ShapedLine n = shaper.shape("מספר 123", 30, false);
  std::vector<uint32_t> digits;
  for (uint32_t c : clusters(n))
    if (c >= 9) digits.push_back(c);
  EXPECT_EQ(digits, (std::vector<uint32_t>{9, 10, 11}));
  EXPECT_EQ(n.glyphs.back().cluster, 0u);  // the first letter is at the right end
}

TEST_F(TextShaping, ArabicLettersJoin) {
  // Seen alone, a letter has its isolated form; inside a word it takes a joining form.
  const uint32_t isolated = shaper.shape("س", 30, false).glyphs.at(0).glyph;
  const ShapedLine word = shaper.shape("سلام", 30, false);
  ASSERT_FALSE(word.glyphs.empty());
  EXPECT_TRUE(word.rightToLeft);
  const PlacedGlyph& first = word.glyphs.back();  // the rightmost glyph is the first letter
  EXPECT_EQ(first.cluster, 0u);
  EXPECT_NE(first.glyph, isolated);
  EXPECT_LT(word.glyphs.size(), 4u);  // lam and alef are one ligature
  EXPECT_NE(shaper.fontFile(first.font).find("Arabic"), std::string::npos);
}

TEST_F(TextShaping, KerningPullsPairsTogether) {
  for (const char* pair : {"AV", "To", "Ty", "LT"}) {
    const std::string a(pair, 1), b(pair + 1, 1);
    const ShapedLine both = shaper.shape(pair, 60, false), first = shaper.shape(a, 60, false);
    // Unkerned, the second glyph would start at the first one's full advance.
    const int unkerned = shaper.shape(a + " ", 60, false).glyphs.at(1).x - first.glyphs.at(0).x;
    EXPECT_LT(both.glyphs.at(1).x - both.glyphs.at(0).x, unkerned) << pair;
  }
}

TEST_F(TextShaping, EveryScriptOfANameHasRealGlyphs) {
  const struct {
    const char* text;
    const char* font;  // part of the file name that draws it
  } cases[] = {
      {"Zoë", "DejaVuSans"},  {"Ωμέγα", "DejaVuSans"},    {"Саша", "DejaVuSans"}, {"שלום", "DejaVuSans"},
      {"سلام", "Arabic"},     {"李小龍", "wqy"},          {"さくら", "wqy"},      {"김민준", "wqy"},
      {"🙂", "ColorEmoji"}, {"👍🏽", "ColorEmoji"}, {"नमस्ते", "Devanagari"}, {"สวัสดี", "Thai"},
  };
  for (const auto& c : cases) {
    for (bool bold : {false, true}) {
      const ShapedLine l = shaper.shape(c.text, 24, bold);
      ASSERT_FALSE(l.glyphs.empty()) << c.text;
      for (const PlacedGlyph& g : l.glyphs) {
        EXPECT_NE(g.glyph, 0u) << c.text << ": an empty box";
        EXPECT_NE(shaper.fontFile(g.font).find(c.font), std::string::npos)
            << c.text << " from " << shaper.fontFile(g.font);
      }
    }
  }
  // An emoji with its skin tone is one picture, in colour; text is not.
  const ShapedLine thumb = shaper.shape("👍🏽", 24, false);
  ASSERT_EQ(thumb.glyphs.size(), 1u);
  EXPECT_TRUE(thumb.glyphs[0].colour);
  EXPECT_FALSE(shaper.shape("Zoë", 24, false).glyphs[0].colour);
  const LineRaster r = shaper.raster("Zoë 🙂", 24, false);
  EXPECT_EQ(r.colour.size(), r.alpha.size() * 4);
}

TEST_F(TextShaping, FallbackFontsOpenOnlyWhenACharacterNeedsThem) {
  auto opened = [&] {
    std::vector<std::string> out;
    for (size_t i = 0; i < shaper.fontCount(); ++i)
      if (shaper.fontOpen(static_cast<int>(i))) out.push_back(shaper.fontFile(static_cast<int>(i)));
    return out;
  };
  for (const char* s : {"Play", "Level 10", "Zoë Ωmega", "Александра", "שלום", "★ ✓ → 1/2", "a\tb\u200Bc\u2066d\u2069"})
    shaper.line(s, 30, true);
  for (const std::string& f : opened()) EXPECT_NE(f.find("DejaVu"), std::string::npos) << f;
  shaper.line("李", 30, false);
  const std::vector<std::string> after = opened();
  EXPECT_EQ(after.size(), 3u);
  EXPECT_NE(after.back().find("wqy"), std::string::npos);
}

TEST_F(TextShaping, MeasuresSpansEveryGlyphsInk) {
  // The picture reaches from the leftmost ink to the advance or the rightmost ink, and is never
  // shorter than a line; a broken byte sequence measures as a replacement character.
  const LineSize one = shaper.line("j", 40, false), lineOnly = shaper.line("", 40, false);
  EXPECT_EQ(lineOnly.w, 0);
  EXPECT_EQ(lineOnly.h, shaper.lineHeight(40, false));
  EXPECT_GT(one.w, 0);
  const LineSize broken = shaper.line(
                     "a\xff"
                     "b",
                     40, false),
                 fixed = shaper.line(
                     "a\xEF\xBF\xBD"
                     "b",
                     40, false);
  EXPECT_EQ(broken, fixed);
  for (const char* s : {"ÅÉÎ", "gjpqy", "Zoë 李 שלום 🙂"}) {
    const ShapedLine l = shaper.shape(s, 40, false);
    const LineRaster r = shaper.raster(s, 40, false);
    EXPECT_EQ(r.w, l.w);
    EXPECT_EQ(r.h, l.h);
    EXPECT_GE(l.h, shaper.lineHeight(40, false));
    // Ink reaches the picture's left edge (nothing wasted before the first glyph).
    int leftmost = r.w;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        if (r.alpha[static_cast<size_t>(y * r.w + x)] > 0 ||
            (!r.colour.empty() && r.colour[static_cast<size_t>(y * r.w + x) * 4 + 3] > 0))
          leftmost = std::min(leftmost, x);
    EXPECT_LE(leftmost, 2) << s;
  }
}

// Whatever bytes a name holds (the server takes any UTF-8, an old save may hold less): measured,
// shaped and drawn without a fault, the picture always the measured size.
TEST_F(TextShaping, AnyBytesMeasureAndDrawAlike) {
  std::mt19937 rng(34);
  const std::vector<std::string> pieces = {
      "a",        "ש",      "س",          "李",         "🙂",   "\u200D", "\uFE0F",     "\u202E", "\u202C",
      "\u2067",   "(",      ")",          "1",          " ",      "\t",     "\n",         "\xff",   "\xc3",
      "\xe2\x80", "\u0301", "\U0001F3FD", "\U000E0067", "\u0640", "ـ",      "\U0001D11E", "\u0378"};
  for (int k = 0; k < 300; ++k) {
    std::string s;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    const int px = 6 + static_cast<int>(rng() % 60);
    const bool bold = rng() % 2;
    const LineSize size = shaper.line(s, px, bold);
    const int o = static_cast<int>(rng() % 3);
    const LineRaster r = shaper.raster(s, px, bold, o);
    EXPECT_EQ(r.w, size.w + 2 * o);
    EXPECT_EQ(r.h, size.h + 2 * o);
    EXPECT_EQ(r.alpha.size(), static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
  }
}

}  // namespace
}  // namespace tc
