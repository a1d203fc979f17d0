#pragma once
// Text in any script, measured headless exactly as the window draws it: one line is split into
// runs of one direction (the Unicode bidirectional algorithm), one script and one font of the
// fallback chain, each run shaped (joining, ligatures, kerning, marks), and the runs put in
// visual order. The same placement feeds the layout's measuring and the window's pictures, so
// a label that fits in a test fits on screen.
//
// Fonts of the chain are opened only when a character needs them: a game in English reads the
// primary font alone.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tc/text_metrics.h"

namespace tc {

// One font of the fallback chain.
struct FontSource {
  std::string name;
  std::string regular;  // file name, looked for in the font folders
  std::string bold;     // empty: the regular one, emboldened
  // The characters it is in the chain for (inclusive ranges); empty: the primary font.
  std::vector<std::pair<char32_t, char32_t>> ranges;
  // Drawn for its ranges even where an earlier font has a glyph (Arabic from a font made for it,
  // emoji in colour).
  bool preferred = false;
};

// Latin, Greek, Cyrillic and Hebrew, Arabic, the scripts of India and South-East Asia, Chinese,
// Japanese and Korean, and emoji in colour (see README for the choice).
std::vector<FontSource> standardFontSources();
// Folders searched for the files, first first.
std::vector<std::filesystem::path> defaultFontDirs();

// One glyph of a shaped line, in visual order, placed in the line's picture.
struct PlacedGlyph {
  int font = 0;          // index into the shaper's faces (fontFile())
  uint32_t glyph = 0;    // 0: the font has none for that character
  int x = 0, y = 0;      // the glyph's origin on the baseline, in picture pixels (y down)
  uint32_t cluster = 0;  // byte offset in the line of the characters it draws
  bool colour = false;   // a colour bitmap (emoji), not tinted by the text's colour
};

struct ShapedLine {
  int w = 0, h = 0;  // the picture: every glyph's ink and the advance, the font's line height
  int baseline = 0;  // from the picture's top
  std::vector<PlacedGlyph> glyphs;
  bool rightToLeft = false;  // the line's base direction
};

// A line's picture. `alpha` is coverage for the text's own colour; `colour` (straight RGBA,
// 0xAABBGGRR in memory order R, G, B, A) holds colour glyphs, empty when there are none.
struct LineRaster {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
  std::vector<uint8_t> colour;
};

class TextShaper : public TextMeasurer {
 public:
  explicit TextShaper(std::vector<std::filesystem::path> dirs = defaultFontDirs(),
                      std::vector<FontSource> sources = standardFontSources());
  ~TextShaper() override;
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // The process's one copy, over defaultFontDirs().
  static std::shared_ptr<const TextShaper> shared();

  // False when the primary font is missing: lines are then estimated (0.72 em a character) and
  // nothing is drawn.
  bool ready() const;
  const std::string& primaryFile() const;

  LineSize line(std::string_view utf8, int px, bool bold) const override;
  int lineSkip(int px, bool bold) const override;
  // The height of one line's picture.
  int lineHeight(int px, bool bold) const;

  ShapedLine shape(std::string_view utf8, int px, bool bold) const;
  // The glyphs' picture (outlinePx 0), or the outline ring around them, outlinePx wider on each
  // side than the line's picture.
  LineRaster raster(std::string_view utf8, int px, bool bold, int outlinePx = 0) const;

  // The font files of the chain (two per source: regular and bold), opened or not.
  size_t fontCount() const;
  std::string fontFile(int font) const;
  bool fontOpen(int font) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tc
