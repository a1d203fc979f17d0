#include "tc/text_layout.h"

#include <algorithm>
#include <cmath>

namespace tc {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix (whole characters, at least one) of s no wider than maxW.
size_t fittingPrefix(const TextMeasurer& m, std::string_view s, int px, bool bold, int maxW) {
  size_t best = 0;
  for (size_t end = 1; end <= s.size(); ++end) {
    if (end < s.size() && isContinuation(s[end])) continue;
    if (m.line(s.substr(0, end), px, bold).w > maxW) break;
    best = end;
  }
  if (best == 0) {  // not even one character fits: take one anyway, or nothing would advance
    best = 1;
    while (best < s.size() && isContinuation(s[best])) ++best;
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
      if (e < p.size() && p[e] != ' ') continue;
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
