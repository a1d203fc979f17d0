#pragma once
// Measuring text as the window draws it, without a window: the advance widths, glyph extents and
// line heights of the game's TrueType fonts, read from the same files the window renders with.
// Widths come out as the hinted renderer lays a line out (advances rounded to whole pixels) plus
// the glyphs' overhang, and kerning is left out: the window's kerning only ever pulls pairs
// closer in these fonts, so a measured line is never narrower than the drawn one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tc {

// One line's size in whole pixels, without an outline.
struct LineSize {
  int w = 0, h = 0;
};

// What the text drawing needs to know of a font at a pixel size.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual LineSize line(std::string_view utf8, int px, bool bold) const = 0;
  // Distance from one line's top to the next one's.
  virtual int lineSkip(int px, bool bold) const = 0;
};

// One TrueType face: character map, horizontal metrics, glyph boxes and vertical metrics.
class FontFace {
 public:
  bool load(const std::filesystem::path& file, std::string* why = nullptr);
  bool loaded() const { return unitsPerEm_ > 0; }
  const std::string& file() const { return file_; }

  int glyphOf(char32_t c) const;
  int advanceUnits(int glyph) const;
  int16_t xMinUnits(int glyph) const;
  int16_t xMaxUnits(int glyph) const;
  int16_t yMinUnits(int glyph) const;
  int16_t yMaxUnits(int glyph) const;
  int unitsPerEm() const { return unitsPerEm_; }
  int ascenderUnits() const { return ascender_; }
  int descenderUnits() const { return descender_; }
  int lineGapUnits() const { return lineGap_; }

 private:
  std::string file_;
  int unitsPerEm_ = 0;
  int ascender_ = 0, descender_ = 0, lineGap_ = 0;
  std::vector<uint16_t> advances_;
  std::vector<int16_t> xMin_, xMax_, yMin_, yMax_;
  std::unordered_map<char32_t, uint16_t> cmap_;
};

// The measurer of the engine, in every mode: DejaVu Sans and DejaVu Sans Bold from the font
// folders. Without a font file it falls back to a generous estimate (0.72 em a character), so
// labels still shrink rather than overflow.
class FontMetrics : public TextMeasurer {
 public:
  static std::vector<std::filesystem::path> defaultFontDirs();
  // The process's one copy from defaultFontDirs(), read on first use.
  static std::shared_ptr<const FontMetrics> shared();
  FontMetrics();  // looks in defaultFontDirs()
  explicit FontMetrics(const std::vector<std::filesystem::path>& dirs);
  // The files the window really renders with (the backend knows them).
  void useFiles(const std::filesystem::path& regular, const std::filesystem::path& bold);
  bool ready() const { return regular_.loaded(); }
  const std::string& regularPath() const { return regular_.file(); }
  const std::string& boldPath() const { return bold_.file(); }

  LineSize line(std::string_view utf8, int px, bool bold) const override;
  int lineSkip(int px, bool bold) const override;
  // The height of one line's picture.
  int lineHeight(int px, bool bold) const;

 private:
  const FontFace& face(bool bold) const { return bold && bold_.loaded() ? bold_ : regular_; }
  FontFace regular_, bold_;
};

// Decodes UTF-8 into code points; a broken sequence gives U+FFFD and goes on.
std::u32string decodeUtf8(std::string_view s);

}  // namespace tc
