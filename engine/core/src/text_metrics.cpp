/*
 * Measures lines of text from the font file's own tables, without drawing anything.
 * FontFace::load() reads a TrueType file into per-glyph advances, boxes and a character map.
 * FontMetrics holds a regular and a bold face, and line() walks a string through one of them:
 * UTF-8 to code points, code points to glyphs, glyphs to a pen position and ink extents. Sizes
 * start in font units, are scaled to 26.6 pixels (64 steps a pixel) and end as whole pixels. While
 * a face is not loaded, sizes are estimated from px and the number of characters.
 */
#include "tc/text_metrics.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "tc/log.h"

namespace tc {
namespace {

// Big-endian reads, bounds-checked: a cut or broken font file reads as zeros, never past its end.
struct Bytes {
  const std::vector<unsigned char>& d;
  // Written as a subtraction because at + n could wrap round for a huge offset from a broken file.
  bool ok(size_t at, size_t n) const { return at <= d.size() && n <= d.size() - at; }
  uint16_t u16(size_t at) const { return ok(at, 2) ? static_cast<uint16_t>(d[at] << 8 | d[at + 1]) : 0; }
  int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(size_t at) const { return ok(at, 4) ? uint32_t(u16(at)) << 16 | u16(at + 2) : 0; }
};

struct Table {
  size_t at = 0, size = 0;
  bool found = false;
};

Table findTable(const Bytes& b, const char tag[5]) {
  const uint16_t count = b.u16(4);
  for (uint16_t i = 0; i < count; ++i) {
    // 12 header bytes, then records of 16: the tag, a checksum, the offset at 8 and the length at
    // 12.
    const size_t rec = 12 + size_t(i) * 16;
    if (!b.ok(rec, 16)) break;
    if (std::equal(tag, tag + 4, b.d.begin() + static_cast<std::ptrdiff_t>(rec))) {
      Table t{b.u32(rec + 8), b.u32(rec + 12), true};
      if (!b.ok(t.at, t.size)) return {};
      return t;
    }
  }
  return {};
}

void readCmap4(const Bytes& b, size_t at, std::unordered_map<char32_t, uint16_t>& out) {
  const uint16_t segX2 = b.u16(at + 6);
  // segX2 is twice the segment count, so it is also each array's size in bytes. With at 0 and two
  // segments it is 4, and the arrays start at 14, 20, 24 and 28; the extra 2 skips a padding
  // field.
  const size_t ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
  for (size_t s = 0; s < segX2; s += 2) {
    const uint16_t end = b.u16(ends + s), start = b.u16(starts + s);
    const uint16_t delta = b.u16(deltas + s), range = b.u16(ranges + s);
    if (start > end) continue;
    // c is wider than 16 bits so that an end of 0xFFFF can't wrap the loop.
    for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      uint16_t g = 0;
      if (range == 0) {
        // The cast wraps modulo 65536, which is how a delta goes down: 65 + 65500 gives 29.
        g = static_cast<uint16_t>(c + delta);
      } else {
        // The offset counts from its own place in the ranges array: an entry at byte 100 holding 8
        // sends the fourth character of the segment to 100 + 8 + 6 = 114.
        const size_t gi = ranges + s + range + 2 * (c - start);
        g = b.u16(gi);
        if (g) g = static_cast<uint16_t>(g + delta);
      }
      if (g) out.emplace(static_cast<char32_t>(c), g);
    }
  }
}

void readCmap12(const Bytes& b, size_t at, std::unordered_map<char32_t, uint16_t>& out) {
  const uint32_t groups = b.u32(at + 12);
  // A count larger than the file can hold stops at the first record that is not fully inside it.
  for (uint32_t i = 0; i < groups && b.ok(at + 16 + size_t(i) * 12, 12); ++i) {
    const size_t g = at + 16 + size_t(i) * 12;
    const uint32_t first = b.u32(g), last = std::min<uint32_t>(b.u32(g + 4), first + 0x10000), glyph = b.u32(g + 8);
    for (uint32_t c = first; c <= last && c <= 0x10FFFF; ++c)
      out.emplace(static_cast<char32_t>(c), static_cast<uint16_t>(glyph + (c - first)));
  }
}

// The font scale in 16.16 fixed point for a size in pixels, and a width in font units scaled by it
// to 26.6 pixels: the renderer lays a line out with these unhinted advances (its light hinting
// leaves horizontal metrics alone), rounding only where each glyph's picture lands.
int64_t fixedScale(int px, int unitsPerEm) { return ((int64_t(px) * 64 << 16) + unitsPerEm / 2) / unitsPerEm; }
int64_t advance26(int units, int64_t scale) { return ((int64_t(units) * scale + 32) / 64 + 512) >> 10; }
// Halves round away from zero on both sides: with a scale of 32768, 3 units give 2 and -3 give -2.
int64_t scaled26(int units, int64_t scale) {
  const int64_t v = int64_t(units) * scale;
  return v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16);
}
// Integer division cuts toward zero, so negatives need their own case: -1 must give -1 and not 0.
int64_t floor26(int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
int64_t ceil26(int64_t v) { return -floor26(-v); }

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    char32_t cp = c;
    if (c >= 0x80) {
      if ((c >> 5) == 6) {
        n = 1, cp = c & 0x1F;
      } else if ((c >> 4) == 14) {
        n = 2, cp = c & 0x0F;
      } else if ((c >> 3) == 30) {
        n = 3, cp = c & 0x07;
      } else {
        n = 4;  // a stray continuation byte or an invalid lead
      }
    }
    // An n of 4 marks a bad lead byte; a sequence cut off by the end of the string fails too.
    bool good = n < 4 && i + n < s.size();
    for (size_t k = 1; good && k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      good = (cc & 0xC0) == 0x80;
      cp = cp << 6 | (cc & 0x3F);
    }
    if (!good) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so decoding picks up at the next valid lead: a lone E2 82 at the
      // end gives two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

bool FontFace::load(const std::filesystem::path& file, std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = file.string() + ": " + w;
    unitsPerEm_ = 0;
    return false;
  };
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return fail("can not open");
  // One read of the whole file: a byte-by-byte copy cost more than everything else here.
  const std::streamoff size = in.tellg();
  if (size < 0) return fail("can not read");
  std::vector<unsigned char> data(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) return fail("can not read");
  const Bytes b{data};
  const Table head = findTable(b, "head"), hhea = findTable(b, "hhea"), hmtx = findTable(b, "hmtx");
  const Table maxp = findTable(b, "maxp"), cmap = findTable(b, "cmap"), loca = findTable(b, "loca");
  const Table glyf = findTable(b, "glyf");
  if (!head.found || !hhea.found || !hmtx.found || !maxp.found || !cmap.found) return fail("not a TrueType font");
  const int upem = b.u16(head.at + 18);
  // Also keeps the later divisions by unitsPerEm_ from dividing by zero.
  if (upem < 16) return fail("bad units per em");
  ascender_ = b.i16(hhea.at + 4);
  descender_ = b.i16(hhea.at + 6);
  lineGap_ = b.i16(hhea.at + 8);
  const uint16_t metrics = b.u16(hhea.at + 34), glyphs = b.u16(maxp.at + 4);
  if (metrics == 0) return fail("no horizontal metrics");
  advances_.assign(glyphs, 0);
  xMin_.assign(glyphs, 0);
  xMax_.assign(glyphs, 0);
  yMin_.assign(glyphs, 0);
  yMax_.assign(glyphs, 0);
  // Glyphs past the last full metric share its advance: with 3 metrics, glyph 10 reads entry 2.
  for (uint16_t g = 0; g < glyphs; ++g) advances_[g] = b.u16(hmtx.at + 4 * size_t(std::min(g, uint16_t(metrics - 1))));
  if (loca.found && glyf.found) {
    const bool longOffsets = b.i16(head.at + 50) != 0;
    for (uint16_t g = 0; g < glyphs; ++g) {
      // The short form stores offsets halved. The next entry is where the following glyph starts,
      // so the difference is this glyph's length.
      const size_t off = longOffsets ? b.u32(loca.at + 4 * size_t(g)) : size_t(b.u16(loca.at + 2 * size_t(g))) * 2;
      const size_t next =
          longOffsets ? b.u32(loca.at + 4 * size_t(g) + 4) : size_t(b.u16(loca.at + 2 * size_t(g) + 2)) * 2;
      if (next <= off) continue;  // an empty glyph (a space) has no box
      xMin_[g] = b.i16(glyf.at + off + 2);
      xMax_[g] = b.i16(glyf.at + off + 6);
      yMin_[g] = b.i16(glyf.at + off + 4);
      yMax_[g] = b.i16(glyf.at + off + 8);
    }
  }
  // Needed on a second load, as emplace() in the readers would keep the old font's entries.
  cmap_.clear();
  const uint16_t subtables = b.u16(cmap.at + 2);
  size_t best4 = 0, best12 = 0;
  for (uint16_t i = 0; i < subtables; ++i) {
    const size_t rec = cmap.at + 4 + size_t(i) * 8;
    const uint16_t platform = b.u16(rec), encoding = b.u16(rec + 2);
    const size_t at = cmap.at + b.u32(rec + 4);
    const uint16_t format = b.u16(at);
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    if (format == 4 && !best4) best4 = at;
    if (format == 12 && !best12) best12 = at;
  }
  // Format 12 goes first because format 4 stops at 16-bit characters.
  if (best12)
    readCmap12(b, best12, cmap_);
  else if (best4)
    readCmap4(b, best4, cmap_);
  else
    return fail("no Unicode character map");
  unitsPerEm_ = upem;
  file_ = file.string();
  return true;
}

int FontFace::glyphOf(char32_t c) const {
  auto it = cmap_.find(c);
  return it == cmap_.end() ? 0 : it->second;
}
int FontFace::advanceUnits(int g) const { return g >= 0 && size_t(g) < advances_.size() ? advances_[size_t(g)] : 0; }
int16_t FontFace::xMinUnits(int g) const { return g >= 0 && size_t(g) < xMin_.size() ? xMin_[size_t(g)] : 0; }
int16_t FontFace::xMaxUnits(int g) const { return g >= 0 && size_t(g) < xMax_.size() ? xMax_[size_t(g)] : 0; }
int16_t FontFace::yMinUnits(int g) const { return g >= 0 && size_t(g) < yMin_.size() ? yMin_[size_t(g)] : 0; }
int16_t FontFace::yMaxUnits(int g) const { return g >= 0 && size_t(g) < yMax_.size() ? yMax_[size_t(g)] : 0; }

std::vector<std::filesystem::path> FontMetrics::defaultFontDirs() {
  return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/local/share/fonts"};
}

FontMetrics::FontMetrics() : FontMetrics(defaultFontDirs()) {}

std::shared_ptr<const FontMetrics> FontMetrics::shared() {
  // Built on the first call, once even with several threads, and shared as const, so useFiles()
  // can't be called through it.
  static const std::shared_ptr<const FontMetrics> one = std::make_shared<FontMetrics>();
  return one;
}

FontMetrics::FontMetrics(const std::vector<std::filesystem::path>& dirs) {
  std::error_code ec;
  for (const auto& d : dirs) {
    // Each face takes the first directory whose file loads, so the two may come from different
    // places.
    if (!regular_.loaded() && std::filesystem::exists(d / "DejaVuSans.ttf", ec)) regular_.load(d / "DejaVuSans.ttf");
    if (!bold_.loaded() && std::filesystem::exists(d / "DejaVuSans-Bold.ttf", ec))
      bold_.load(d / "DejaVuSans-Bold.ttf");
  }
}

void FontMetrics::useFiles(const std::filesystem::path& regular, const std::filesystem::path& bold) {
  std::string why;
  if (!regular.empty() && regular.string() != regular_.file() && !regular_.load(regular, &why))
    logWarning("Text: can not measure with " + why);
  if (!bold.empty() && bold.string() != bold_.file() && !bold_.load(bold, &why))
    logWarning("Text: can not measure with " + why);
}

LineSize FontMetrics::line(std::string_view utf8, int px, bool bold) const {
  if (px < 1) return {};
  const std::u32string cps = decodeUtf8(utf8);
  const FontFace& f = face(bold);
  // Without a font each character counts as 0.72 of px: three at 10 px give 21.6, so 22.
  if (!f.loaded()) return {static_cast<int>(std::ceil(0.72 * px * double(cps.size()))), lineHeight(px, bold)};
  const int64_t scale = fixedScale(px, f.unitsPerEm());
  // Each glyph's picture starts at the whole pixel under the pen; its ink may reach past the pen
  // at either end (a "j" to the left, an "f" to the right).
  int64_t pen = 0, minX = 0, maxX = 0;
  // A line's picture is the font's height, taller where a glyph (an accented capital) reaches
  // past the ascender or below the descender.
  int64_t top = ceil26(scaled26(f.ascenderUnits(), scale)), bottom = ceil26(scaled26(-f.descenderUnits(), scale));
  for (char32_t c : cps) {
    if (c == '\n' || c == '\r') continue;
    const int g = f.glyphOf(c);
    if (f.xMaxUnits(g) > f.xMinUnits(g)) {
      const int64_t at = floor26(pen);
      minX = std::min(minX, at + floor26(scaled26(f.xMinUnits(g), scale)));
      maxX = std::max(maxX, at + ceil26(scaled26(f.xMaxUnits(g), scale)));
      // Light hinting snaps heights to the pixel grid and the picture keeps a row of coverage:
      // an edge past the ascender or descender may land two pixels further out.
      top = std::max(top, ceil26(scaled26(f.yMaxUnits(g), scale) + 128));
      bottom = std::max(bottom, ceil26(scaled26(-f.yMinUnits(g), scale) + 128));
    }
    // The pen keeps fractions of 1/64 pixel, so whole-pixel rounding does not add up along the
    // line.
    pen += advance26(f.advanceUnits(g), scale);
    maxX = std::max(maxX, ceil26(pen));
  }
  // minX is never above 0, so ink left of the start widens the result: -1 to 20 gives 21.
  return {static_cast<int>(maxX - minX), std::max(lineHeight(px, bold), static_cast<int>(top + bottom))};
}

int FontMetrics::lineHeight(int px, bool bold) const {
  const FontFace& f = face(bold);
  if (!f.loaded()) return static_cast<int>(std::ceil(1.2 * px));
  const double scale = double(px) / f.unitsPerEm();
  // Each part is rounded up on its own, so 14.1 above and 3.2 below the baseline give 15 + 4 = 19,
  // not 18.
  return static_cast<int>(std::ceil(f.ascenderUnits() * scale)) +
         static_cast<int>(std::ceil(-f.descenderUnits() * scale));
}

int FontMetrics::lineSkip(int px, bool bold) const {
  const FontFace& f = face(bold);
  if (!f.loaded()) return static_cast<int>(std::ceil(1.2 * px));
  const double scale = double(px) / f.unitsPerEm();
  // Not below the line height, even when the font's line gap is negative.
  return std::max(lineHeight(px, bold),
                  static_cast<int>(std::ceil((f.ascenderUnits() - f.descenderUnits() + f.lineGapUnits()) * scale)));
}

}  // namespace tc
