#pragma once
// Text commands painted with SDL2_ttf and DejaVu Sans: word-wrapped to the box width,
// aligned in the box, with an optional outline, tinted by the command's colour.
// Rendered strings are kept while they are in use, so a steady label costs one copy a frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tc/draw_list.h"
#include "tc/text_metrics.h"

namespace tc {

class TextRenderer {
 public:
  // fontDirs: folders searched for DejaVuSans.ttf and DejaVuSans-Bold.ttf, first first.
  TextRenderer(SDL_Renderer* renderer, const std::vector<std::filesystem::path>& fontDirs = defaultFontDirs());
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  static std::vector<std::filesystem::path> defaultFontDirs();
  // False when no font file was found (texts are then skipped, logged once).
  bool ready() const { return !regularFile_.empty(); }

  // Paints into the renderer's current viewport.
  void draw(const DrawCommand& c);
  // Frees strings not drawn for a while.
  void endFrame();
  size_t cachedStrings() const { return strings_.size(); }

  // The exact size SDL_ttf gives one line, and its line skip: what the engine's own measuring
  // (tc::FontMetrics) must never undercut.
  LineSize measure(const std::string& line, int px, bool bold);
  int lineSkip(int px, bool bold);
  const std::string& regularFile() const { return regularFile_; }
  const std::string& boldFile() const { return boldFile_; }

  // Where a w x h block sits in the box for an alignment (exposed for tests).
  static SDL_Rect placeInBox(int w, int h, Vec2 boxMin, Vec2 boxMax, TextAnchor a);

 private:
  using FontKey = std::tuple<int, bool, int>;  // pixel size, bold, outline
  struct StringKey {
    std::string text;
    int px;
    bool bold;
    int wrap;
    int align;
    int outline;
    auto operator<=>(const StringKey&) const = default;  // NOLINT(modernize-use-nullptr): misread of a defaulted <=>
  };
  struct StringEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int64_t lastUsed = 0;
  };
  TTF_Font* font(int px, bool bold, int outline);
  const StringEntry* string(const StringKey& key);
  void drawLines(const DrawCommand& c);
  void paint(const StringEntry& e, int x, int y, Color tint, float alpha);

  SDL_Renderer* renderer_;
  std::string regularFile_, boldFile_;
  bool ttfStarted_ = false;
  bool warned_ = false;
  std::map<FontKey, TTF_Font*> fonts_;
  std::map<StringKey, StringEntry> strings_;
  int64_t frame_ = 0;
};

}  // namespace tc
