// A shaped line's picture: outlines rendered by FreeType with light hinting (vertical only, so
// the shaped positions hold), emoji scaled down from their colour bitmaps, the outline ring
// stroked around the glyphs. Everything lands inside the picture the measuring gave.
#include <ft2build.h>
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "tc/log.h"
#include "text_shaper_impl.h"

namespace tc {

using namespace text_detail;

namespace {

// "Over" for coverage: what lies under shows through what is not covered.
inline uint8_t over(uint8_t top, uint8_t under) { return static_cast<uint8_t>(top + under - top * under / 255); }

// For each picture pixel from `first` to `last` along one axis: the bitmap pixels under it and how
// much of each (a bitmap of `n` pixels stretched over [at, at + size)), normalised so a pixel
// wholly covered by the bitmap weighs 1 in all.
struct Span {
  std::vector<std::pair<int, float>> taps;
};
// `size` must be above zero. With n = 4, at = 0 and size = 2, each picture pixel takes two bitmap
// pixels at 0.5 each; with at = 0.5 the first pixel is half covered and takes only bitmap pixel 0
// at 0.5.
std::vector<Span> spans(int first, int last, float at, float size, int n) {
  std::vector<Span> out(static_cast<size_t>(last - first));
  const float per = static_cast<float>(n) / size;  // bitmap pixels per picture pixel
  for (int p = first; p < last; ++p) {
    const float lo = std::max(0.f, (static_cast<float>(p) - at) * per);
    const float hi = std::min(static_cast<float>(n), (static_cast<float>(p) + 1 - at) * per);
    Span& s = out[static_cast<size_t>(p - first)];
    for (int i = static_cast<int>(std::floor(lo)); i < n && static_cast<float>(i) < hi; ++i) {
      const float w = std::min(hi, static_cast<float>(i + 1)) - std::max(lo, static_cast<float>(i));
      if (w > 0) s.taps.emplace_back(i, w / per);
    }
  }
  return out;
}

constexpr size_t kGlyphCacheBytes = 4 << 20;
constexpr size_t kColourCacheBytes = 3 << 20;

template <class V>
const V* cached(Lru<V>& c, uint64_t key) {
  auto it = c.map.find(key);
  if (it == c.map.end()) return nullptr;
  // splice() moves the node without copying it, so the iterator stored in the map stays valid. The
  // returned pointer holds until keep() evicts the entry.
  c.order.splice(c.order.begin(), c.order, it->second.second);
  return &it->second.first;
}
// The key must not be cached yet, or `order` would list it twice. The least recently used entries
// go first; a picture larger than the limit empties the cache and is stored all the same.
template <class V>
const V* keep(Lru<V>& c, uint64_t key, V value, size_t bytes, size_t limit) {
  while (!c.order.empty() && c.bytes + bytes > limit) {
    auto old = c.map.find(c.order.back());
    // The entry's size is worked out again from w and h (four bytes a pixel in colour), so it must
    // equal the `bytes` the caller passed, or the count drifts.
    c.bytes -= old->second.first.w * old->second.first.h * (std::is_same_v<V, ColourBitmap> ? 4 : 1);
    c.map.erase(old);
    c.order.pop_back();
  }
  c.order.push_front(key);
  c.bytes += bytes;
  return &c.map.emplace(key, std::make_pair(std::move(value), c.order.begin())).first->second.first;
}

// Copies the pixels out, because FreeType reuses the slot's bitmap at the next load. Formats other
// than 8-bit grey give an empty picture, which blit() draws as nothing. It goes row by row, as the
// pitch may be wider than the picture.
GlyphBitmap copyBitmap(const FT_Bitmap& bm, int left, int top) {
  GlyphBitmap g;
  g.left = left;
  g.top = top;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  g.w = static_cast<int>(bm.width);
  g.h = static_cast<int>(bm.rows);
  g.coverage.resize(static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
  for (int r = 0; r < g.h; ++r)
    std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch, g.w,
                g.coverage.begin() + static_cast<std::ptrdiff_t>(r) * g.w);
  return g;
}

void blit(const GlyphBitmap& g, int x0, int y0, std::vector<uint8_t>& dst, int w, int h) {
  for (int r = 0; r < g.h; ++r) {
    const int y = y0 + r;
    if (y < 0 || y >= h) continue;
    for (int c = 0; c < g.w; ++c) {
      const int x = x0 + c;
      const uint8_t v = g.coverage[static_cast<size_t>(r) * static_cast<size_t>(g.w) + static_cast<size_t>(c)];
      if (x < 0 || x >= w || v == 0) continue;
      uint8_t& d = dst[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // 128 over 128 gives 192, and the result can not pass 255, so overlapping glyphs do not wrap
      // around.
      d = over(v, d);
    }
  }
}

}  // namespace

const GlyphBitmap* TextShaper::Impl::renderedGlyph(int font, uint32_t glyph, int px, int o) {
  // For keys to differ, px must stay below 65536, and o and font below 256. `o` is part of the key
  // since the fill and each outline width are separate pictures.
  const uint64_t key =
      uint64_t(glyph) << 32 | uint64_t(px & 0xFFFF) << 16 | uint64_t(o & 0xFF) << 8 | uint64_t(font & 0xFF);
  if (const GlyphBitmap* g = cached(glyphCache, key)) return g;
  FT_Face face = ftFace(font, px);
  if (!face || FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  if (faces[static_cast<size_t>(font)].synthetic) {
    // In 1/64 pixel: 24 px gives 64, one whole pixel, and 12 px gives half a pixel. Done before
    // stroking, so the ring follows the thickened shape.
    const FT_Pos strength = px * 64 / 24;
    FT_Outline_EmboldenXY(&slot->outline, strength, strength);
  }
  GlyphBitmap out;
  if (o > 0) {
    if (!stroker && FT_Stroker_New(ft, &stroker) != 0) stroker = nullptr;
    if (!stroker) return nullptr;
    FT_Stroker_Set(stroker, o * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(slot, &g) != 0) return nullptr;
    // The outer border only, so the mask is the grown glyph with its body filled, not a hollow
    // ring. Each call replaces `g` when it succeeds and leaves it when it fails, so the single
    // FT_Done_Glyph below frees the right one.
    if (FT_Glyph_StrokeBorder(&g, stroker, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
      auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
      out = copyBitmap(bg->bitmap, bg->left, bg->top);
    }
    FT_Done_Glyph(g);
  } else {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    out = copyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
  }
  // Read before the move: arguments are evaluated in no set order, and a moved-from vector could
  // count as empty.
  const size_t bytes = out.coverage.size();
  return keep(glyphCache, key, std::move(out), bytes, kGlyphCacheBytes);
}

const ColourBitmap* TextShaper::Impl::colourGlyph(int font, uint32_t glyph) {
  // No size in the key: one bitmap, taken at the strike ftFace() chose, serves every px.
  const uint64_t key = uint64_t(glyph) << 8 | uint64_t(font & 0xFF);
  if (const ColourBitmap* c = cached(colourCache, key)) return c;
  FT_Face face = ftFace(font, 0);
  if (!face || FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return nullptr;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return nullptr;
  ColourBitmap c;
  c.w = static_cast<int>(bm.width);
  c.h = static_cast<int>(bm.rows);
  c.bgra.resize(static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * 4);
  for (int r = 0; r < c.h; ++r)
    std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch, 4 * c.w,
                c.bgra.begin() + static_cast<std::ptrdiff_t>(r) * 4 * c.w);
  const size_t bytes = c.bgra.size();
  return keep(colourCache, key, std::move(c), bytes, kColourCacheBytes);
}

FT_Face TextShaper::Impl::ftFace(int font, int px) {
  Face& f = faces[static_cast<size_t>(font)];
  // One attempt per face: after a failure f.ft stays null and later calls return null without
  // another warning.
  if (!f.ftTried) {
    f.ftTried = true;
    if (!ft && FT_Init_FreeType(&ft) != 0) {
      ft = nullptr;
      logWarning("Text: FreeType does not start; texts are not drawn");
    }
    if (ft && FT_New_Face(ft, f.path.c_str(), 0, &f.ft) != 0) {
      f.ft = nullptr;
      logWarning("Text: FreeType can not open " + f.path);
    }
    if (f.ft && f.colour && f.ft->num_fixed_sizes > 0) {
      // The largest strike: scaled down, it stays sharp at every size a label takes.
      for (int i = 0; i < f.ft->num_fixed_sizes; ++i)
        if (f.strike < 0 || f.ft->available_sizes[i].y_ppem > f.ft->available_sizes[f.strike].y_ppem) f.strike = i;
      f.strikePpem = static_cast<int>(f.ft->available_sizes[f.strike].y_ppem / 64);
    }
  }
  if (!f.ft) return nullptr;
  if (f.colour) {
    // An ftPx of -1 marks the strike as already selected; text faces keep their last pixel size
    // there. `px` is not used for colour faces, and one with no strike gives null.
    if (f.strike < 0 || f.ftPx == -1) return f.strike < 0 ? nullptr : f.ft;
    if (FT_Select_Size(f.ft, f.strike) != 0) return nullptr;
    f.ftPx = -1;
    return f.ft;
  }
  if (f.ftPx != px) {
    if (FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(px)) != 0) return nullptr;
    f.ftPx = px;
  }
  return f.ft;
}

LineRaster TextShaper::Impl::raster(const ShapedLine& line, int px, int o) {
  LineRaster out;
  out.w = line.w + 2 * o;
  out.h = line.h + 2 * o;
  if (out.w <= 0 || out.h <= 0) return out;
  out.alpha.assign(static_cast<size_t>(out.w) * static_cast<size_t>(out.h), 0);
  std::vector<float> colour;  // premultiplied RGBA while painting

  for (const PlacedGlyph& g : line.glyphs) {
    if (g.glyph == 0 && !faces[static_cast<size_t>(g.font)].usable()) continue;
    const Face& f = faces[static_cast<size_t>(g.font)];
    const int ox = g.x + o, oy = g.y + o;
    if (f.colour) {
      const ColourBitmap* picture = colourGlyph(g.font, g.glyph);
      if (!picture) continue;
      const ColourBitmap& bm = *picture;
      // Into the very box the measuring took from the font: its extents, scaled to px.
      hb_glyph_extents_t e{};
      hb_font_get_glyph_extents(f.hbFont, g.glyph, &e);
      const float x0 = static_cast<float>(ox) + static_cast<float>(to26(e.x_bearing, px)) / 64.f;
      // HarfBuzz counts y upwards and gives the height as a negative number while the picture
      // counts down, hence both minus signs. Missing extents leave zeros, and the glyph is skipped
      // below.
      const float y0 = static_cast<float>(oy) - static_cast<float>(to26(e.y_bearing, px)) / 64.f;
      const float dw = static_cast<float>(to26(e.width, px)) / 64.f;
      const float dh = -static_cast<float>(to26(e.height, px)) / 64.f;
      if (dw <= 0 || dh <= 0) continue;
      // Rounding outwards keeps the partly covered edge pixels: x0 = 2.3 and dw = 10.4 give
      // columns 2 to 12.
      const int xa = std::max(0, static_cast<int>(std::floor(x0))),
                xb = std::min(out.w, static_cast<int>(std::ceil(x0 + dw)));
      const int ya = std::max(0, static_cast<int>(std::floor(y0))),
                yb = std::min(out.h, static_cast<int>(std::ceil(y0 + dh)));
      if (xb <= xa || yb <= ya) continue;
      // Each picture pixel takes the average of the bitmap area it covers, one axis at a time.
      const std::vector<Span> cols = spans(xa, xb, x0, dw, bm.w), rows = spans(ya, yb, y0, dh, bm.h);
      const size_t nc = cols.size();
      std::vector<float> across(static_cast<size_t>(bm.h) * nc * 4, 0.f);
      for (int r = 0; r < bm.h; ++r)
        for (size_t c = 0; c < nc; ++c) {
          float* t = &across[(static_cast<size_t>(r) * nc + c) * 4];
          for (const auto& [i, wgt] : cols[c].taps) {
            const uint8_t* p =
                &bm.bgra[(static_cast<size_t>(r) * static_cast<size_t>(bm.w) + static_cast<size_t>(i)) * 4];
            // The bytes lie in B, G, R, A order and come already multiplied by alpha, so a plain
            // average leaves no fringes at the edges.
            t[0] += wgt * p[2], t[1] += wgt * p[1], t[2] += wgt * p[0], t[3] += wgt * p[3];
          }
        }
      // Stays empty for a line without emoji, which leaves out.colour empty too.
      if (o == 0 && colour.empty()) colour.assign(static_cast<size_t>(out.w) * static_cast<size_t>(out.h) * 4, 0.f);
      for (size_t rr = 0; rr < rows.size(); ++rr)
        for (size_t c = 0; c < nc; ++c) {
          float acc[4] = {0, 0, 0, 0};  // premultiplied R, G, B, A
          for (const auto& [j, wgt] : rows[rr].taps)
            for (int k = 0; k < 4; ++k)
              acc[k] += wgt * across[(static_cast<size_t>(j) * nc + c) * 4 + static_cast<size_t>(k)];
          const int x = xa + static_cast<int>(c), y = ya + static_cast<int>(rr);
          const size_t at = static_cast<size_t>(y) * static_cast<size_t>(out.w) + static_cast<size_t>(x);
          if (o > 0) {
            // The ring around an emoji: its silhouette, grown by the outline's width.
            const auto a = static_cast<uint8_t>(std::clamp(acc[3], 0.f, 255.f));
            if (a == 0) continue;
            for (int dy = -o; dy <= o; ++dy)
              for (int dx = -o; dx <= o; ++dx) {
                const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                // A disc with a soft edge: at o = 2 a distance of 1 weighs 1, a distance of 2
                // weighs 0.5, and 2.5 or more weighs nothing.
                const float wgt = std::clamp(static_cast<float>(o) + 0.5f - dist, 0.f, 1.f);
                const int tx = x + dx, ty = y + dy;
                if (wgt <= 0 || tx < 0 || ty < 0 || tx >= out.w || ty >= out.h) continue;
                uint8_t& d = out.alpha[static_cast<size_t>(ty) * static_cast<size_t>(out.w) + static_cast<size_t>(tx)];
                // The strongest stamp wins. Neighbouring pixels stamp the same spot, so adding
                // them up would harden the soft edge.
                d = std::max(d, static_cast<uint8_t>(static_cast<float>(a) * wgt));
              }
            continue;
          }
          float* d = &colour[at * 4];
          const float sa = acc[3] / 255.f;
          for (int k = 0; k < 4; ++k) d[k] = acc[k] + d[k] * (1 - sa);
        }
      continue;
    }
    // `top` counts up from the baseline, so it is taken off y. A glyph that fails to render is
    // left out and the rest of the line is still drawn.
    if (const GlyphBitmap* bm = renderedGlyph(g.font, g.glyph, px, o))
      blit(*bm, ox + bm->left, oy - bm->top, out.alpha, out.w, out.h);
  }

  if (!colour.empty()) {
    out.colour.assign(colour.size(), 0);
    for (size_t i = 0; i < colour.size(); i += 4) {
      const float a = colour[i + 3];
      // Nearly transparent pixels stay zero, so the division below does not meet a zero alpha.
      if (a <= 0.5f) continue;
      // Divides the alpha back out: red 100 at alpha 128 becomes 199.
      for (int k = 0; k < 3; ++k)
        out.colour[i + static_cast<size_t>(k)] =
            static_cast<uint8_t>(std::clamp(colour[i + static_cast<size_t>(k)] * 255.f / a, 0.f, 255.f));
      out.colour[i + 3] = static_cast<uint8_t>(std::clamp(a, 0.f, 255.f));
    }
  }
  return out;
}

}  // namespace tc
