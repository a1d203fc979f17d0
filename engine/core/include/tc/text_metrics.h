#pragma once
// What the layout of a label needs to know of text: how big one line is at a pixel size, and how
// far apart lines are. The engine's own measurer shapes text as the window draws it
// (text_shaper.h); a backend without those libraries (a browser) may bring its own.
#include <memory>
#include <string>
#include <string_view>

namespace tc {

// One line's size in whole pixels, without an outline.
struct LineSize {
  int w = 0, h = 0;
  bool operator==(const LineSize&) const = default;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual LineSize line(std::string_view utf8, int px, bool bold) const = 0;
  // Distance from one line's top to the next one's.
  virtual int lineSkip(int px, bool bold) const = 0;
};

// The process's measurer for every engine (shared: fonts are read once).
std::shared_ptr<const TextMeasurer> defaultTextMeasurer();

// Decodes UTF-8 into code points; a broken sequence gives U+FFFD and goes on.
std::u32string decodeUtf8(std::string_view s);

}  // namespace tc
