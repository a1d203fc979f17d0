#pragma once
// Inside the text shaper: the faces of the fallback chain (HarfBuzz for shaping and measuring,
// FreeType only once something is drawn), and the line shaped once in em units.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H
#include <hb-ot.h>
#include <hb.h>

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tc/text_shaper.h"

namespace tc::text_detail {

// Shaped positions are kept at 65536 units to the em: a size in pixels scales them exactly.
constexpr int kEm = 1 << 16;

// 26.6 fixed point of an em-unit value at px (units * px * 64 / kEm), rounded to nearest.
inline int64_t to26(int64_t units, int px) {
  const int64_t v = units * px;
  return v >= 0 ? (v + 512) >> 10 : -((-v + 512) >> 10);
}
inline int64_t floor26(int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
inline int64_t ceil26(int64_t v) { return -floor26(-v); }
inline int64_t round26(int64_t v) { return floor26(v + 32); }

struct Face {
  std::string path;        // empty: not found in the font folders
  bool synthetic = false;  // the regular file, emboldened
  bool tried = false;      // opening was attempted
  hb_blob_t* blob = nullptr;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;
  bool colour = false;                               // colour bitmaps (emoji)
  int32_t ascender = 0, descender = 0, lineGap = 0;  // em units, descender positive down
  std::unordered_map<uint32_t, hb_glyph_extents_t> extents;
  // Drawing only.
  FT_Face ft = nullptr;
  bool ftTried = false;
  int ftPx = 0;  // the pixel size set on ft
  int strike = -1, strikePpem = 0;
  bool usable() const { return hbFont != nullptr; }
};

struct EmGlyph {
  int font = 0;
  uint32_t glyph = 0;
  int32_t advance = 0, xOffset = 0, yOffset = 0;  // em units
  uint32_t cluster = 0;                           // byte offset
};

struct EmLine {
  std::vector<EmGlyph> glyphs;  // visual order
  bool rightToLeft = false;
};

// A glyph's coverage as FreeType rendered it, placed from its origin.
struct GlyphBitmap {
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> coverage;
};
// An emoji's colour bitmap as stored (premultiplied BGRA at the font's strike size).
struct ColourBitmap {
  int w = 0, h = 0;
  std::vector<uint8_t> bgra;
};

template <class V>
struct Lru {
  std::unordered_map<uint64_t, std::pair<V, std::list<uint64_t>::iterator>> map;
  std::list<uint64_t> order;
  size_t bytes = 0;
};

struct GlyphBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels from the origin, y down
  bool empty() const { return right <= left || bottom <= top; }
};

}  // namespace tc::text_detail

namespace tc {

struct TextShaper::Impl {
  std::vector<std::filesystem::path> dirs;
  std::vector<FontSource> sources;
  std::vector<text_detail::Face> faces;  // two per source: regular, bold
  mutable std::mutex mutex;
  hb_buffer_t* buffer = nullptr;
  std::unordered_map<char32_t, int> fontOfChar[2];  // the face chosen for a character, by weight
  // Shaped lines by text and weight, the least recently used dropped first.
  struct Cached {
    text_detail::EmLine line;
    std::list<std::string>::iterator age;
  };
  std::unordered_map<std::string, Cached> lines;
  std::list<std::string> ages;
  FT_Library ft = nullptr;
  FT_Stroker stroker = nullptr;
  // Rendered glyphs by font, glyph, size and outline, the least recently used dropped once they
  // hold more than a few megabytes; decoded emoji likewise (their pictures are PNG files).
  text_detail::Lru<text_detail::GlyphBitmap> glyphCache;
  text_detail::Lru<text_detail::ColourBitmap> colourCache;
  const text_detail::GlyphBitmap* renderedGlyph(int font, uint32_t glyph, int px, int outlinePx);
  const text_detail::ColourBitmap* colourGlyph(int font, uint32_t glyph);

  ~Impl();
  text_detail::Face* open(int font);
  int chooseFont(char32_t c, char32_t next, bool bold);
  bool hasGlyph(int font, char32_t c);
  const text_detail::EmLine& emLine(std::string_view utf8, bool bold);
  text_detail::EmLine shapeNow(std::string_view utf8, bool bold);
  const hb_glyph_extents_t& extents(int font, uint32_t glyph);
  text_detail::GlyphBox box(const text_detail::EmGlyph& g, int px);
  ShapedLine place(const text_detail::EmLine& em, int px, bool bold);
  int primary(bool bold) const { return bold && faces[1].usable() ? 1 : 0; }
  int lineHeight(int px, bool bold) const;
  // Drawing.
  FT_Face ftFace(int font, int px);
  LineRaster raster(const ShapedLine& line, int px, int outlinePx);
};

}  // namespace tc
