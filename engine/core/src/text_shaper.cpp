/*
 * Turns UTF-8 text into positioned glyphs and pixel sizes, using HarfBuzz over a chain of fallback
 * fonts. A public call takes the mutex, fetches the line from emLine, which runs shapeNow on a
 * cache miss, and passes it to place, which scales it to the wanted pixel size. Shaping is
 * therefore done once per text and weight, and one cached line serves different sizes. The Impl
 * methods take no lock themselves and rely on their caller holding it, because they share the
 * faces, the caches and one HarfBuzz buffer. When the first font can't be opened, sizes are
 * estimated and shaping returns nothing.
 */
#include "tc/text_shaper.h"

#include <fribidi.h>

#include <algorithm>
#include <cmath>

#include "tc/log.h"
#include "text_shaper_impl.h"

namespace tc {

using namespace text_detail;

namespace {

// Upper bound on entries in Impl::lines; emLine evicts before it inserts, so the map never grows
// past this.
constexpr size_t kCachedLines = 4096;

using Ranges = std::vector<std::pair<char32_t, char32_t>>;

// Both ends count as inside. An empty list matches nothing, so a source without ranges is found
// only as the primary or by chooseFont's last pass.
bool inRanges(const Ranges& r, char32_t c) {
  return std::any_of(r.begin(), r.end(), [c](const auto& p) { return c >= p.first && c <= p.second; });
}

// Characters shown as emoji unless asked otherwise (U+FE0E): the emoji-presentation blocks.
const Ranges& emojiRanges() {
  // shapeNow and chooseFont recognise an emoji source by testing whether its ranges hold U+1F600,
  // which lies in {0x1F5FB, 0x1F64F} here. Removing that block would break both tests.
  static const Ranges r = {
      {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
      {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
      {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
      {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
      {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
      {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
      {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
      {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
      {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
      {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
      {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
      {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
      {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
      {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
      {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
  };
  return r;
}

// Parts of a character as a player sees one: marks, joiners, variation selectors, skin tones and
// tags stay in the font of what they attach to.
bool attaches(char32_t c) {
  // Joiners, skin tones and tags are not marks by Unicode category, so the test below would miss
  // them and they have to be listed.
  if (c == 0x200C || c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
      (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF))
    return true;
  const hb_unicode_general_category_t g = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
  return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// The two vectors run in parallel: bytes[i] belongs to cps[i], and both have the same length.
struct Decoded {
  std::vector<hb_codepoint_t> cps;
  std::vector<uint32_t> bytes;  // where each code point starts
};

// Accepts any bytes. For C3 A9, the lead gives n = 1 and cp = 3, then 3 << 6 | 0x29 gives U+00E9.
// Each byte that can't start a good sequence becomes one U+FFFD, and decoding resumes at the very
// next byte, so the loop always moves on.
Decoded decode(std::string_view s) {
  Decoded d;
  d.cps.reserve(s.size());
  d.bytes.reserve(s.size());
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
        // No sequence has four continuation bytes here, so 4 serves as the mark for a bad lead and
        // makes good false below.
        n = 4;  // a stray continuation byte or an invalid lead
      }
    }
    // A sequence cut off by the end of the text fails here, before the loop could read past it.
    bool good = n < 4 && i + n < s.size();
    for (size_t k = 1; good && k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      good = (cc & 0xC0) == 0x80;
      cp = cp << 6 | (cc & 0x3F);
    }
    d.bytes.push_back(static_cast<uint32_t>(i));
    // Surrogates and values above U+10FFFF are refused even when their bytes are well formed. ED
    // A0 80 decodes to U+D800, so it yields three U+FFFD, one for each byte.
    if (!good || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      d.cps.push_back(0xFFFD);
      ++i;
      continue;
    }
    d.cps.push_back(cp);
    i += n + 1;
  }
  return d;
}

// The test is coarse on purpose of speed: scripts above U+0590 that run left to right, such as
// Chinese, also answer true, which costs a FriBidi pass but gives the same order.
bool needsBidi(const std::vector<hb_codepoint_t>& cps) {
  // Below Hebrew, and without the explicit marks and embeddings, everything runs left to right.
  return std::any_of(cps.begin(), cps.end(), [](hb_codepoint_t c) { return c >= 0x0590; });
}

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
  const Decoded d = decode(s);
  return std::u32string(d.cps.begin(), d.cps.end());
}

std::shared_ptr<const TextMeasurer> defaultTextMeasurer() { return TextShaper::shared(); }

// Order matters. Source s becomes faces 2 * s and 2 * s + 1, the first source is the primary font,
// and earlier sources win when several could serve a character. An empty bold name makes the
// constructor embolden the regular file.
std::vector<FontSource> standardFontSources() {
  const auto ui = [](const std::string& script, Ranges r) {
    return FontSource{"Noto Sans " + script + " UI", "NotoSans" + script + "UI-Regular.ttf",
                      "NotoSans" + script + "UI-Bold.ttf", std::move(r), true};
  };
  return {
      {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", {}, false},
      ui("Arabic", {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}),
      ui("Devanagari", {{0x0900, 0x097F}, {0xA8E0, 0xA8FF}}),
      ui("Bengali", {{0x0980, 0x09FF}}),
      ui("Gurmukhi", {{0x0A00, 0x0A7F}}),
      ui("Gujarati", {{0x0A80, 0x0AFF}}),
      ui("Oriya", {{0x0B00, 0x0B7F}}),
      ui("Tamil", {{0x0B80, 0x0BFF}}),
      ui("Telugu", {{0x0C00, 0x0C7F}}),
      ui("Kannada", {{0x0C80, 0x0CFF}}),
      ui("Malayalam", {{0x0D00, 0x0D7F}}),
      ui("Sinhala", {{0x0D80, 0x0DFF}}),
      ui("Thai", {{0x0E00, 0x0E7F}}),
      ui("Lao", {{0x0E80, 0x0EFF}}),
      ui("Myanmar", {{0x1000, 0x109F}, {0xA9E0, 0xA9FF}, {0xAA60, 0xAA7F}}),
      ui("Khmer", {{0x1780, 0x17FF}, {0x19E0, 0x19FF}}),
      {"WenQuanYi Micro Hei",
       "wqy-microhei.ttc",
       "",
       {{0x1100, 0x11FF},
        {0x2E80, 0x2FDF},
        {0x3000, 0x33FF},
        {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},
        {0xA960, 0xA97F},
        {0xAC00, 0xD7FF},
        {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},
        {0xFF00, 0xFFEF},
        {0x20000, 0x2FFFF}},
       true},
      {"Noto Color Emoji", "NotoColorEmoji.ttf", "", emojiRanges(), true},
  };
}

// Searched in this order; the first folder that holds a file of the wanted name supplies it.
std::vector<std::filesystem::path> defaultFontDirs() {
  return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/wqy",
          "/usr/share/fonts/TTF", "/usr/local/share/fonts"};
}

// --- faces

TextShaper::Impl::~Impl() {
  // Faces and the stroker go before the library: FT_Done_FreeType also frees the faces still
  // belonging to it, so releasing one afterwards would touch freed memory. The HarfBuzz destroy
  // calls accept null, which faces that were never opened rely on.
  for (Face& f : faces) {
    if (f.ft) FT_Done_Face(f.ft);
    hb_font_destroy(f.hbFont);
    hb_face_destroy(f.hbFace);
    hb_blob_destroy(f.blob);
  }
  if (stroker) FT_Stroker_Done(stroker);
  if (ft) FT_Done_FreeType(ft);
  hb_buffer_destroy(buffer);
}

// Loads a face on first use and remembers the attempt, so a missing or broken file is tried and
// logged once. Returns null for an index out of range or an unusable face. The pointer leads into
// faces, which the constructor fills completely before it opens anything; growing the vector later
// would leave such pointers dangling.
Face* TextShaper::Impl::open(int font) {
  if (font < 0 || static_cast<size_t>(font) >= faces.size()) return nullptr;
  Face& f = faces[static_cast<size_t>(font)];
  if (f.tried) return f.usable() ? &f : nullptr;
  f.tried = true;
  if (f.path.empty()) return nullptr;
  f.blob = hb_blob_create_from_file_or_fail(f.path.c_str());
  if (!f.blob) {
    logWarning("Text: can not read " + f.path);
    return nullptr;
  }
  f.hbFace = hb_face_create(f.blob, 0);
  const unsigned upem = hb_face_get_upem(f.hbFace);
  // hb_face_create returns an empty face rather than null for data it can't read, so the glyph
  // count tells. Returning here leaves hbFont null, which is what usable() tests.
  if (hb_face_get_glyph_count(f.hbFace) == 0 || upem == 0) {
    logWarning("Text: " + f.path + " is not a font");
    return nullptr;
  }
  f.colour = hb_ot_color_has_png(f.hbFace);
  f.hbFont = hb_font_create(f.hbFace);
  hb_font_set_scale(f.hbFont, kEm, kEm);
  hb_font_extents_t e{};
  hb_font_get_h_extents(f.hbFont, &e);
  f.ascender = e.ascender;
  // HarfBuzz gives the descender as negative below the baseline; it is kept positive here so
  // heights can be added up.
  f.descender = -e.descender;
  f.lineGap = e.line_gap;
  if (f.colour) {
    // Emoji a touch smaller than their font's em: their pictures are taller than a line of the
    // primary font, and a name with an emoji should not need a taller row.
    const int scaled = kEm * 19 / 20;
    // Set after the extents were read, so only glyph sizes and advances shrink, to 62259 units per
    // em, while ascender and descender stay at full scale.
    hb_font_set_scale(f.hbFont, scaled, scaled);
  }
  return &f;
}

// May open the font as a side effect, so asking about a character can load a file. Glyph 0 is the
// font's missing-character box and counts as not having it.
bool TextShaper::Impl::hasGlyph(int font, char32_t c) {
  Face* f = open(font);
  hb_codepoint_t g = 0;
  return f && hb_font_get_nominal_glyph(f->hbFont, c, &g) && g != 0;
}

// Its preferred font, else the primary, else the first of the chain that has it.
int TextShaper::Impl::chooseFont(char32_t c, char32_t next, bool bold) {
  const int weight = bold ? 1 : 0;
  // A variation selector after the character changes the answer, while fontOfChar is keyed by the
  // character alone. Such lookups therefore neither read nor write the cache.
  const bool asEmoji = next == 0xFE0F, asText = next == 0xFE0E;
  if (!asEmoji && !asText)
    if (auto it = fontOfChar[weight].find(c); it != fontOfChar[weight].end()) return it->second;
  int chosen = -1;
  const int n = static_cast<int>(sources.size());
  // First pass, ahead of the primary font. With U+FE0F only emoji sources qualify, whatever their
  // ranges say: U+2764 is not in emojiRanges but can still get its colour picture. With U+FE0E
  // nothing qualifies, so the primary font gets the first try.
  for (int s = 1; s < n && chosen < 0; ++s) {
    const bool emojiFont = inRanges(sources[static_cast<size_t>(s)].ranges, 0x1F600);
    const bool wanted = asEmoji ? emojiFont
                                : !asText && sources[static_cast<size_t>(s)].preferred &&
                                      inRanges(sources[static_cast<size_t>(s)].ranges, c);
    if (wanted && hasGlyph(2 * s + weight, c)) chosen = 2 * s + weight;
  }
  if (chosen < 0 && hasGlyph(primary(bold), c)) chosen = primary(bold);
  // Next come sources whose ranges cover the character, now without asking for preferred, and
  // after them any source that has a glyph at all.
  for (int s = 1; s < n && chosen < 0; ++s)
    if (inRanges(sources[static_cast<size_t>(s)].ranges, c) && hasGlyph(2 * s + weight, c)) chosen = 2 * s + weight;
  for (int s = 1; s < n && chosen < 0; ++s)
    if (hasGlyph(2 * s + weight, c)) chosen = 2 * s + weight;
  if (chosen < 0) chosen = primary(bold);  // its empty box
  // A failed search is stored too, so a character no font has doesn't walk the whole chain each
  // time.
  if (!asEmoji && !asText) fontOfChar[weight][c] = chosen;
  return chosen;
}

// --- shaping

EmLine TextShaper::Impl::shapeNow(std::string_view utf8, bool bold) {
  // Works in passes over arrays indexed by code point: bidi levels, scripts, fonts. Neighbours
  // equal in all three then form runs, which are put in visual order and shaped one by one.
  // Positions come out in em units, independent of any pixel size.
  EmLine out;
  // The replacement below is one for one, so d.bytes still gives the right offsets into utf8.
  Decoded d = decode(utf8);
  // Line ends are the layout's business; here they would show as boxes.
  for (size_t i = 0; i < d.cps.size(); ++i)
    if (d.cps[i] == '\n' || d.cps[i] == '\r') d.cps[i] = 0x200B;
  const size_t n = d.cps.size();
  if (n == 0) return out;

  // Level 0 means left to right. It stays when the bidi pass is skipped and is restored when
  // FriBidi reports failure by returning 0.
  std::vector<FriBidiLevel> levels(n, 0);
  if (needsBidi(d.cps)) {
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(d.cps.data());
    fribidi_get_bidi_types(chars, static_cast<FriBidiStrIndex>(n), types.data());
    fribidi_get_bracket_types(chars, static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
    // A neutral base asks FriBidi to take the direction from the first strong character; it writes
    // the result back, and rightToLeft is read from it.
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n), &base,
                                            levels.data()) == 0)
      std::fill(levels.begin(), levels.end(), 0);
    out.rightToLeft = FRIBIDI_IS_RTL(base);
  }

  // Scripts: common characters (spaces, digits, punctuation) join the script around them.
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(n);
  // HB_SCRIPT_INVALID stands for "no script seen yet", so only common characters at the very start
  // are left marked with it.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (size_t i = 0; i < n; ++i) {
    hb_script_t s = hb_unicode_script(uf, d.cps[i]);
    if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) s = last;
    scripts[i] = s;
    if (s != HB_SCRIPT_INVALID) last = s;
  }
  hb_script_t after = HB_SCRIPT_COMMON;
  // Walking backwards gives those leading characters the script that follows: in "12 " before a
  // Hebrew word, the digits and the space become Hebrew. Text with no script of its own ends up as
  // HB_SCRIPT_COMMON.
  for (size_t i = n; i-- > 0;) {
    if (scripts[i] == HB_SCRIPT_INVALID)
      scripts[i] = after;
    else
      after = scripts[i];
  }

  // Fonts: a character's own, except that attached ones keep their base's, and common ones the
  // font of the run they sit in when it has them (an Arabic phrase keeps its spaces).
  std::vector<int> fonts(n);
  const int emojiFace = [&] {
    for (size_t s = 1; s < sources.size(); ++s)
      if (inRanges(sources[s].ranges, 0x1F600)) return static_cast<int>(2 * s);
    // Font indexes are never negative, so -2 matches no face when there is no emoji source.
    return -2;
  }();
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = d.cps[i], next = i + 1 < n ? d.cps[i + 1] : 0;
    // The character after a zero width joiner stays as well, so a joined emoji sequence falls into
    // one font and HarfBuzz can combine it into one picture.
    if (i > 0 && (attaches(c) || d.cps[i - 1] == 0x200D)) {
      fonts[i] = fonts[i - 1];
      continue;
    }
    // Controls and invisible format characters draw nothing: no font is searched (let alone
    // opened) for them.
    const hb_unicode_general_category_t cat = hb_unicode_general_category(uf, c);
    if (cat == HB_UNICODE_GENERAL_CATEGORY_CONTROL || cat == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
        cat == HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR || cat == HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR) {
      fonts[i] = i > 0 ? fonts[i - 1] : primary(bold);
      continue;
    }
    const hb_script_t own = hb_unicode_script(uf, c);
    const bool common = own == HB_SCRIPT_COMMON || own == HB_SCRIPT_INHERITED;
    // Clearing the low bit turns a bold index into its regular partner. After an emoji nothing is
    // inherited, so a digit there isn't taken from the emoji font. After the primary font nothing
    // is inherited either: emoji are common characters too, and must reach chooseFont to get their
    // preferred font.
    if (i > 0 && common && next != 0xFE0F && (fonts[i - 1] & ~1) != emojiFace && fonts[i - 1] != primary(bold) &&
        hasGlyph(fonts[i - 1], c)) {
      fonts[i] = fonts[i - 1];
      continue;
    }
    fonts[i] = chooseFont(c, next, bold);
  }

  struct Run {
    size_t start, len;
    FriBidiLevel level;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < n; ++i) {
    // Comparing with the run's first character is enough, since everything in a run shares its
    // level, font and script.
    if (!runs.empty() && runs.back().level == levels[i] && fonts[runs.back().start] == fonts[i] &&
        scripts[runs.back().start] == scripts[i]) {
      ++runs.back().len;
      continue;
    }
    runs.push_back({i, 1, levels[i]});
  }
  // Visual order: from the highest level down to the lowest odd one, reverse every stretch of runs
  // at that level or above.
  FriBidiLevel top = 0, lowestOdd = 127;
  // Without an odd level lowestOdd stays at 127 and the loop below does nothing, leaving plain
  // left-to-right text in its order.
  for (const Run& r : runs) {
    top = std::max(top, r.level);
    if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
  }
  // Runs A B C D with levels 0 1 2 1, such as a number inside Arabic: level 2 reverses C alone,
  // level 1 reverses B C D, giving A D C B. Only whole runs move here; the order inside a run is
  // HarfBuzz's work.
  for (FriBidiLevel l = top; l >= lowestOdd && l > 0; --l)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < l) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= l) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }

  if (!buffer) buffer = hb_buffer_create();
  for (const Run& r : runs) {
    const int font = fonts[r.start];
    Face* f = open(font);
    // A run whose font can't be opened adds no glyphs, and the rest of the line is still shaped.
    if (!f) continue;
    hb_buffer_clear_contents(buffer);
    // The whole line as context, so a letter joins across a change of font or direction.
    hb_buffer_add_codepoints(buffer, d.cps.data(), static_cast<int>(n), static_cast<unsigned>(r.start),
                             static_cast<int>(r.len));
    // An odd level is right to left. HarfBuzz returns such glyphs already ordered from left to
    // right on screen, so appending run after run keeps out.glyphs in visual order.
    hb_buffer_set_direction(buffer, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, scripts[r.start]);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(f->hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned k = 0; k < count; ++k) {
      EmGlyph g;
      g.font = font;
      g.glyph = info[k].codepoint;
      g.advance = pos[k].x_advance;
      // 65536 / 24 is 2730 units, about one pixel at 24 px. Glyphs with no advance, such as
      // combining marks, must stay at zero or they would push the following text along.
      if (f->synthetic && g.advance > 0) g.advance += kEm / 24;  // the width emboldening adds
      g.xOffset = pos[k].x_offset;
      g.yOffset = pos[k].y_offset;
      // HarfBuzz numbers clusters by index in the whole array it was given, not from the run's
      // start. In "éa" the a is code point 1 but starts at byte 2.
      g.cluster = info[k].cluster < n ? d.bytes[info[k].cluster] : static_cast<uint32_t>(utf8.size());
      out.glyphs.push_back(g);
    }
  }
  return out;
}

// Returns a reference into the cache. It holds until a later call evicts that entry, so use it
// before releasing the mutex and before asking for another line.
const EmLine& TextShaper::Impl::emLine(std::string_view utf8, bool bold) {
  std::string key;
  key.reserve(utf8.size() + 1);
  // The weight leads the key, so the same text in regular and bold gets separate entries.
  key.push_back(bold ? 'b' : 'r');
  key.append(utf8);
  if (auto it = lines.find(key); it != lines.end()) {
    // splice relinks the node without copying it, so the age iterator stored in the entry remains
    // valid.
    ages.splice(ages.begin(), ages, it->second.age);
    return it->second.line;
  }
  if (lines.size() >= kCachedLines) {
    // The map entry goes first, because its key is read from the list node that pop_back destroys.
    lines.erase(ages.back());
    ages.pop_back();
  }
  ages.push_front(key);
  auto& c = lines[key];
  c.age = ages.begin();
  c.line = shapeNow(utf8, bold);
  return c.line;
}

// Expects a valid index and an opened face, which holds for glyphs from shapeNow. A glyph without
// extents is stored as zeros, so box treats it as blank and it isn't asked for again.
const hb_glyph_extents_t& TextShaper::Impl::extents(int font, uint32_t glyph) {
  Face& f = faces[static_cast<size_t>(font)];
  auto it = f.extents.find(glyph);
  if (it != f.extents.end()) return it->second;
  hb_glyph_extents_t e{};
  if (!hb_font_get_glyph_extents(f.hbFont, glyph, &e)) e = {};
  return f.extents.emplace(glyph, e).first->second;
}

// The pixels a glyph may cover around its origin at px: its box, rounded outwards; for outlines
// two pixels more up and down, where hinting may snap an edge, and the emboldening's growth.
GlyphBox TextShaper::Impl::box(const EmGlyph& g, int px) {
  const Face& f = faces[static_cast<size_t>(g.font)];
  const hb_glyph_extents_t& e = extents(g.font, g.glyph);
  // Blank glyphs such as spaces give an empty box; place still advances the pen for them.
  if (e.width == 0 || e.height == 0) return {};
  GlyphBox b;
  b.left = static_cast<int>(floor26(to26(e.x_bearing, px)));
  b.right = static_cast<int>(ceil26(to26(int64_t(e.x_bearing) + e.width, px)));
  // HarfBuzz measures up from the baseline with a negative height, while the box runs downwards,
  // hence the signs. A glyph 0.75 em tall standing on the baseline at 20 px: to26(49152, 20) is
  // 960, so top is -15 and bottom 0, and an outline font widens that to -17 and 2.
  b.top = static_cast<int>(-ceil26(to26(e.y_bearing, px)));
  b.bottom = static_cast<int>(-floor26(to26(int64_t(e.y_bearing) + e.height, px)));
  if (!f.colour) {
    b.top -= 2;
    b.bottom += 2;
  }
  if (f.synthetic) {
    // Half a pixel would not do at the edges, so the growth is rounded up with one pixel to spare:
    // 2 at 24 px.
    const int grow = static_cast<int>(std::ceil(px / 24.0)) + 1;
    b.left -= grow;
    b.right += grow;
    b.top -= grow;
    b.bottom += grow;
  }
  return b;
}

// Ascent and descent are rounded up separately, as in place, so the baseline falls on a whole
// pixel.
int TextShaper::Impl::lineHeight(int px, bool bold) const {
  const Face& f = faces[static_cast<size_t>(primary(bold))];
  return static_cast<int>(ceil26(to26(f.ascender, px)) + ceil26(to26(f.descender, px)));
}

ShapedLine TextShaper::Impl::place(const EmLine& em, int px, bool bold) {
  ShapedLine out;
  out.rightToLeft = em.rightToLeft;
  const Face& p = faces[static_cast<size_t>(primary(bold))];
  // The pen stays in 26.6 fixed point across the line; only the glyph positions are rounded, so
  // rounding errors don't add up.
  int64_t pen = 0;
  int minX = 0, maxX = 0;
  // top and bottom are distances from the baseline, both positive. They start from the primary
  // font's metrics, so "a" and "Ag" get equal heights unless a glyph reaches further.
  int top = static_cast<int>(ceil26(to26(p.ascender, px)));
  int bottom = static_cast<int>(ceil26(to26(p.descender, px)));
  out.glyphs.reserve(em.glyphs.size());
  for (const EmGlyph& g : em.glyphs) {
    PlacedGlyph pg;
    pg.font = g.font;
    pg.glyph = g.glyph;
    pg.cluster = g.cluster;
    pg.colour = faces[static_cast<size_t>(g.font)].colour;
    // Each glyph's picture starts at the whole pixel nearest its pen position.
    pg.x = static_cast<int>(round26(pen + to26(g.xOffset, px)));
    pg.y = -static_cast<int>(round26(to26(g.yOffset, px)));
    const GlyphBox b = box(g, px);
    if (!b.empty()) {
      minX = std::min(minX, pg.x + b.left);
      maxX = std::max(maxX, pg.x + b.right);
      top = std::max(top, -(pg.y + b.top));
      bottom = std::max(bottom, pg.y + b.bottom);
    }
    pen += to26(g.advance, px);
    // Counting the pen as well as the ink keeps the width of trailing spaces.
    maxX = std::max(maxX, static_cast<int>(ceil26(pen)));
    out.glyphs.push_back(pg);
  }
  out.w = maxX - minX;
  out.h = std::max(lineHeight(px, bold), top + bottom);
  out.baseline = top + (out.h - top - bottom) / 2;
  // Positions so far are relative to the pen's start and the baseline. This moves them to the
  // line's top left corner: with minX = -2, a glyph at 0 ends at 2 and its overhang isn't cut off.
  for (PlacedGlyph& g : out.glyphs) {
    g.x -= minX;
    g.y += out.baseline;
  }
  return out;
}

// --- the shaper

TextShaper::TextShaper(std::vector<std::filesystem::path> dirs, std::vector<FontSource> sources)
    : impl_(std::make_unique<Impl>()) {
  impl_->dirs = std::move(dirs);
  impl_->sources = std::move(sources);
  // The error_code form of is_regular_file doesn't throw, so absent folders are simply passed
  // over. An empty result means not found.
  auto find = [&](const std::string& file) -> std::string {
    std::error_code ec;
    if (file.empty()) return {};
    for (const auto& d : impl_->dirs)
      if (std::filesystem::is_regular_file(d / file, ec)) return (d / file).string();
    return {};
  };
  // Two faces are added per source even when no file was found, because indexes are computed as 2
  // * s + weight.
  for (const FontSource& s : impl_->sources) {
    Face regular, bold;
    regular.path = find(s.regular);
    bold.path = find(s.bold);
    if (bold.path.empty()) {
      bold.path = regular.path;
      bold.synthetic = !regular.path.empty();
    }
    impl_->faces.push_back(std::move(regular));
    impl_->faces.push_back(std::move(bold));
  }
  // The primary face is opened now because ready, line and the others only look at usable() and
  // never open it themselves.
  if (!impl_->faces.empty() && impl_->open(0) == nullptr) {
    std::string where;
    for (const auto& d : impl_->dirs) where += (where.empty() ? "" : ", ") + d.string();
    logWarning("Text: " + (impl_->sources.empty() ? std::string("no font") : impl_->sources[0].regular) +
               " not found in " + where + " (install fonts-dejavu-core); texts are estimated and not drawn");
  }
  // Likewise primary(bold) only checks whether face 1 is usable. Left unopened, bold text would
  // fall back to the regular face. Other faces wait until a character needs them.
  if (impl_->faces.size() > 1) impl_->open(1);
}

TextShaper::~TextShaper() = default;

std::shared_ptr<const TextShaper> TextShaper::shared() {
  // Built on the first call, safely even when threads race for it; every caller shares its caches
  // and its mutex.
  static const std::shared_ptr<const TextShaper> one = std::make_shared<TextShaper>();
  return one;
}

bool TextShaper::ready() const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->faces.empty() && impl_->faces[0].usable();
}

const std::string& TextShaper::primaryFile() const {
  // Gives the function something lasting to refer to when there are no faces. No lock is needed,
  // as paths are set only in the constructor.
  static const std::string none;
  return impl_->faces.empty() ? none : impl_->faces[0].path;
}

LineSize TextShaper::line(std::string_view utf8, int px, bool bold) const {
  if (px < 1) return {};
  std::lock_guard lock(impl_->mutex);
  // The estimate counts code points, not bytes: five characters at 16 px give 57.6, so 58 wide,
  // and 19.2, so 20 high.
  if (impl_->faces.empty() || !impl_->faces[0].usable())
    return {static_cast<int>(std::ceil(0.72 * px * double(decode(utf8).cps.size()))),
            static_cast<int>(std::ceil(1.2 * px))};
  const ShapedLine s = impl_->place(impl_->emLine(utf8, bold), px, bold);
  return {s.w, s.h};
}

int TextShaper::lineHeight(int px, bool bold) const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->faces.empty() || !impl_->faces[0].usable()) return static_cast<int>(std::ceil(1.2 * px));
  return impl_->lineHeight(px, bold);
}

int TextShaper::lineSkip(int px, bool bold) const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->faces.empty() || !impl_->faces[0].usable()) return static_cast<int>(std::ceil(1.2 * px));
  const Face& f = impl_->faces[static_cast<size_t>(impl_->primary(bold))];
  // Rounding the sum once can fall below lineHeight, which rounds twice: 10.2 and 2.3 pixels with
  // no gap give 13 against 11 + 3 = 14. Taking the larger keeps successive lines from overlapping.
  return std::max(impl_->lineHeight(px, bold),
                  static_cast<int>(ceil26(to26(int64_t(f.ascender) + f.descender + f.lineGap, px))));
}

ShapedLine TextShaper::shape(std::string_view utf8, int px, bool bold) const {
  std::lock_guard lock(impl_->mutex);
  // Unlike line, there is no estimate here: without a usable primary font the result is empty,
  // though line still reports a size.
  if (px < 1 || impl_->faces.empty() || !impl_->faces[0].usable()) return {};
  return impl_->place(impl_->emLine(utf8, bold), px, bold);
}

LineRaster TextShaper::raster(std::string_view utf8, int px, bool bold, int outlinePx) const {
  std::lock_guard lock(impl_->mutex);
  if (px < 1 || impl_->faces.empty() || !impl_->faces[0].usable()) return {};
  // Calls the Impl methods rather than shape, since std::mutex can't be locked twice by the same
  // thread.
  const ShapedLine s = impl_->place(impl_->emLine(utf8, bold), px, bold);
  return impl_->raster(s, px, std::max(0, outlinePx));
}

// Counts faces, two per source, including those whose file was not found.
size_t TextShaper::fontCount() const { return impl_->faces.size(); }

std::string TextShaper::fontFile(int font) const {
  return font >= 0 && static_cast<size_t>(font) < impl_->faces.size() ? impl_->faces[static_cast<size_t>(font)].path
                                                                      : std::string();
}

// Only reports the state and opens nothing. The lock is needed because open may be setting hbFont
// on another thread.
bool TextShaper::fontOpen(int font) const {
  std::lock_guard lock(impl_->mutex);
  return font >= 0 && static_cast<size_t>(font) < impl_->faces.size() &&
         impl_->faces[static_cast<size_t>(font)].usable();
}

}  // namespace tc
