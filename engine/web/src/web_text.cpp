/*
 * Measures and rasterizes single lines of text with the browser's 2D canvas, and turns UTF-8 into
 * code points. Measuring and drawing build the same font string and round the metrics the same
 * way, so a picture is the measured size plus its outline margins. Each uses its own canvas, kept
 * on Module and reused by later calls. Pixels cross from JavaScript in a malloc'd block that
 * rasterLine copies and frees.
 */
#include "web_text.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tc/utf8.h"

// clang-format off
EM_JS(void, tcw_text_measure, (const char* text, int px, int bold, int* out), {
  const c = Module.tcwTextCanvas || (Module.tcwTextCanvas = document.createElement('canvas'));
  const g = c.getContext('2d');
  g.font = (bold ? "bold " : "") + px + 'px ' + (Module.tcwFontFamily || 'sans-serif');
  const m = g.measureText(UTF8ToString(text));
  const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.93);
  const descent = Math.ceil(m.fontBoundingBoxDescent || px * 0.24);
  HEAP32[(out >> 2)] = Math.ceil(m.width);
  HEAP32[(out >> 2) + 1] = ascent + descent;
  HEAP32[(out >> 2) + 2] = ascent;
});

// Returns a malloc'd RGBA block the caller must free, or 0 when the picture would have no area, as
// for empty text without an outline. The canvas only grows, so the area is cleared first; resizing
// resets the context, hence the font is set again.
EM_JS(uint8_t*, tcw_text_raster, (const char* text, int px, int bold, int outline, int* size), {
  const s = UTF8ToString(text);
  const c = Module.tcwRasterCanvas || (Module.tcwRasterCanvas = document.createElement('canvas'));
  let g = c.getContext('2d', {willReadFrequently: true});
  const font = (bold ? "bold " : "") + px + 'px ' + (Module.tcwFontFamily || 'sans-serif');
  g.font = font;
  const m = g.measureText(s);
  const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.93);
  const descent = Math.ceil(m.fontBoundingBoxDescent || px * 0.24);
  const w = Math.ceil(m.width) + 2 * outline, h = ascent + descent + 2 * outline;
  if (w <= 0 || h <= 0) { HEAP32[size >> 2] = 0; HEAP32[(size >> 2) + 1] = 0; return 0; }
  if (c.width < w || c.height < h) { c.width = Math.max(c.width, w); c.height = Math.max(c.height, h); g = c.getContext('2d', {willReadFrequently: true}); }
  g.clearRect(0, 0, w, h);
  g.font = font;
  g.textBaseline = 'alphabetic';
  g.fillStyle = '#fff';
  g.strokeStyle = '#fff';
  if (outline > 0) {
    g.lineJoin = 'round';
    // A stroke is centred on the glyph edge, so half its width falls outside: outline 3 strokes 6
    // px, reaching 3 px out, and the picture gains 6 px each way.
    g.lineWidth = 2 * outline;
    g.strokeText(s, outline, outline + ascent);
  }
  g.fillText(s, outline, outline + ascent);
  const px4 = g.getImageData(0, 0, w, h).data;
  const ptr = _malloc(px4.length);
  HEAPU8.set(px4, ptr);
  HEAP32[size >> 2] = w;
  HEAP32[(size >> 2) + 1] = h;
  return ptr;
});
// clang-format on

namespace tc {

LineSize CanvasTextMeasurer::line(std::string_view utf8, int px, bool bold) const {
  if (px < 1) return {};
  int out[3] = {0, 0, 0};
  const std::string s(utf8);
  tcw_text_measure(s.c_str(), px, bold ? 1 : 0, out);
  return {out[0], out[1]};
}

// The height comes from the font's box, not the sample's glyphs. Where the canvas reports none, 20
// px gives ceil(18.6) + ceil(4.8) = 24.
int CanvasTextMeasurer::lineSkip(int px, bool bold) const {
  if (px < 1) return 0;
  int out[3] = {0, 0, 0};
  tcw_text_measure("Hg", px, bold ? 1 : 0, out);
  return out[1];
}

CanvasLine rasterLine(const std::string& utf8, int px, bool bold, int outlinePx) {
  CanvasLine line;
  int size[2] = {0, 0};
  uint8_t* p = tcw_text_raster(utf8.c_str(), px, bold ? 1 : 0, outlinePx, size);
  if (!p) return line;
  line.w = size[0];
  line.h = size[1];
  line.rgba.assign(p, p + static_cast<size_t>(line.w) * static_cast<size_t>(line.h) * 4);
  std::free(p);
  return line;
}

std::u32string decodeUtf8(std::string_view s) {
  // Made well-formed first (a broken byte becomes U+FFFD), so each lead byte tells its length.
  const std::string valid = validUtf8(s);
  std::u32string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    const auto c = static_cast<unsigned char>(valid[i]);
    // Counts the continuation bytes; the mask below keeps the lead's payload bits. C3 A9 has n =
    // 1: C3 & 1F = 3, then 3 << 6 | 29 = E9.
    const size_t n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) cp = cp << 6 | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

std::shared_ptr<const TextMeasurer> defaultTextMeasurer() {
  static const auto measurer = std::make_shared<const CanvasTextMeasurer>();
  return measurer;
}

}  // namespace tc
