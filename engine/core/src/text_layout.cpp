#include "tc/text_layout.h"

#include <algorithm>
#include <cmath>

namespace tc {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point starting at i (i on a lead byte), and where the next one starts.
char32_t codePointAt(std::string_view s, size_t i, size_t* next = nullptr) {
  size_t e = i + 1;
  while (e < s.size() && isContinuation(s[e])) ++e;
  if (next) *next = e;
  const std::u32string one = decodeUtf8(s.substr(i, e - i));
  return one.empty() ? 0 : one[0];
}
// The code point ending just before i.
char32_t codePointBefore(std::string_view s, size_t i) {
  if (i == 0) return 0;
  size_t b = i - 1;
  while (b > 0 && isContinuation(s[b])) --b;
  return codePointAt(s, b);
}

// Chinese and Japanese break between any two characters, without spaces.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}
// Marks that never start a line, and openings that never end one.
bool noBreakBefore(char32_t c) {
  static constexpr std::u32string_view closing =
      U"、。，．・：；？！）」』】〉》〕｝ーゝゞヽヾ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ…‥,.!?:;)]}";
  return closing.find(c) != std::u32string_view::npos;
}
bool noBreakAfter(char32_t c) {
  static constexpr std::u32string_view opening = U"（「『【〈《〔｛([{";
  return opening.find(c) != std::u32string_view::npos;
}
// Marks, joiners, variation selectors and skin tones belong to the character before them (as
// does whatever follows a joiner): a line is never cut between them.
bool attaches(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},
      {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
      {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903},   {0x093A, 0x093C},   {0x093E, 0x094F},   {0x0951, 0x0957},
      {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09BC},   {0x09BE, 0x09CD},   {0x09D7, 0x09D7},   {0x09E2, 0x09E3},
      {0x0A01, 0x0A03}, {0x0A3C, 0x0A51}, {0x0A81, 0x0A83},   {0x0ABC, 0x0ABC},   {0x0ABE, 0x0ACD},   {0x0B01, 0x0B03},
      {0x0B3C, 0x0B3C}, {0x0B3E, 0x0B57}, {0x0B82, 0x0B82},   {0x0BBE, 0x0BCD},   {0x0C00, 0x0C04},   {0x0C3E, 0x0C56},
      {0x0C81, 0x0C83}, {0x0CBC, 0x0CBC}, {0x0CBE, 0x0CD6},   {0x0D00, 0x0D03},   {0x0D3E, 0x0D4D},   {0x0D57, 0x0D57},
      {0x0D81, 0x0D83}, {0x0DCA, 0x0DDF}, {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x0EB1, 0x0EB1},
      {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200D},   {0x20D0, 0x20FF},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
  };
  for (const auto& [lo, hi] : ranges)
    if (c >= lo && c <= hi) return true;
  return false;
}
// Whether a line may not end at i (inside a character as a player sees one).
bool insideCharacter(std::string_view s, size_t i) {
  if (i == 0 || i >= s.size()) return false;
  return isContinuation(s[i]) || attaches(codePointAt(s, i)) || codePointBefore(s, i) == 0x200D;
}

// Between s[..i) and s[i..): a place a CJK line may break.
bool cjkBreakAt(std::string_view s, size_t i) {
  if (i == 0 || i >= s.size() || isContinuation(s[i]) || s[i] == ' ' || s[i - 1] == ' ') return false;
  const char32_t before = codePointBefore(s, i), after = codePointAt(s, i);
  if (!isCjk(before) && !isCjk(after)) return false;
  return !noBreakBefore(after) && !noBreakAfter(before) && !insideCharacter(s, i);
}

// The longest prefix (whole characters, at least one) of s no wider than maxW.
size_t fittingPrefix(const TextMeasurer& m, std::string_view s, int px, bool bold, int maxW) {
  size_t best = 0;
  for (size_t end = 1; end <= s.size(); ++end) {
    if (insideCharacter(s, end)) continue;
    if (m.line(s.substr(0, end), px, bold).w > maxW) break;
    best = end;
  }
  if (best == 0) {  // not even one character fits: take one anyway, or nothing would advance
    best = 1;
    while (insideCharacter(s, best)) ++best;
  }
  return best;
}

// True when a word had to be cut.
bool wrapParagraph(const TextMeasurer& m, std::string_view p, int px, bool bold, int maxW,
                   std::vector<std::string>& out) {
  bool cut = false;
  size_t start = 0;
  if (p.empty()) out.emplace_back();
  while (start < p.size()) {
    size_t lineEnd = std::string_view::npos;
    for (size_t e = start + 1; e <= p.size(); ++e) {
      if (e < p.size() && p[e] != ' ' && !cjkBreakAt(p, e)) continue;
      if (p[e - 1] == ' ') continue;  // a run of spaces: measure up to the word before it
      if (m.line(p.substr(start, e - start), px, bold).w > maxW) break;
      lineEnd = e;
    }
    if (lineEnd == std::string_view::npos) {
      lineEnd = start + fittingPrefix(m, p.substr(start), px, bold, maxW);
      cut = cut || (lineEnd < p.size() && p[lineEnd] != ' ');
    }
    out.emplace_back(p.substr(start, lineEnd - start));
    start = lineEnd;
    while (start < p.size() && p[start] == ' ') ++start;
  }
  return cut;
}

std::vector<std::string> paragraphs(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    out.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// At `px`; a layout that had to cut a word counts as not fitting unless `mayCut` (the last resort
// at the smallest size), so a count never splits into "1000" over "0" while a smaller size fits.
TextFit layoutAt(const TextMeasurer& m, const std::string& text, const TextFitRequest& r, int px, bool mayCut) {
  TextFit f;
  f.px = px;
  f.outline = r.outlined ? outlinePixels(px) : 0;
  const int innerW = std::max(1, r.boxW - 2 * f.outline);
  bool cut = false;
  if (r.wrap) {
    for (const std::string& p : paragraphs(text)) cut = wrapParagraph(m, p, px, r.bold, innerW, f.lines) || cut;
  } else {
    f.lines = paragraphs(text);
  }
  f.lineSkip = m.lineSkip(px, r.bold);
  int widest = 0, lineH = 0;
  for (const std::string& l : f.lines) {
    const LineSize s = m.line(l, px, r.bold);
    widest = std::max(widest, s.w);
    lineH = std::max(lineH, s.h);
  }
  f.w = widest + 2 * f.outline;
  f.h = static_cast<int>(f.lines.size() - 1) * f.lineSkip + lineH + 2 * f.outline;
  f.fits = f.w <= r.boxW && f.h <= r.boxH && (mayCut || !cut);
  return f;
}

}  // namespace

int outlinePixels(int px) { return std::max(1, static_cast<int>(std::lround(px * 0.06f))); }

std::vector<std::string> wrapLines(const TextMeasurer& m, std::string_view text, int px, bool bold, int maxW) {
  std::vector<std::string> out;
  for (const std::string& p : paragraphs(text)) wrapParagraph(m, p, px, bold, maxW, out);
  return out;
}

TextFit fitText(const TextMeasurer& m, const std::string& text, const TextFitRequest& r) {
  const int maxPx = std::max(1, r.maxPx);
  TextFit best = layoutAt(m, text, r, maxPx, !r.shrink);
  if (best.fits || !r.shrink) return best;
  const int minPx = std::clamp(r.minPx, 1, maxPx);
  // Largest fitting size: the footprint grows with the size, so a bisection finds it.
  int lo = minPx, hi = maxPx - 1;
  TextFit found = layoutAt(m, text, r, minPx, true);
  if (!found.fits) return found;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    TextFit f = layoutAt(m, text, r, mid, false);
    if (f.fits) {
      lo = mid;
      found = std::move(f);
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

}  // namespace tc
