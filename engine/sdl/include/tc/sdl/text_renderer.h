#pragma once
// Text commands painted from the engine's shaped lines (tc::TextShaper): each line the core laid
// out becomes one picture of exactly the size the layout measured, aligned in the box, with an
// optional outline, tinted by the command's colour (emoji keep their own).
// Pictures are kept while they are in use, so a steady label costs one copy a frame.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tc/draw_list.h"
#include "tc/text_shaper.h"

namespace tc {

class TextRenderer {
 public:
  // shaper: the fonts to draw with; null: those of defaultFontDirs() (the process's shared
  // shaper unless the program carries fonts of its own beside it).
  explicit TextRenderer(SDL_Renderer* renderer, std::shared_ptr<const TextShaper> shaper = nullptr);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // A folder "fonts" beside the program first, then the system's.
  static std::vector<std::filesystem::path> defaultFontDirs();
  // False when no font file was found (texts are then skipped, logged once).
  bool ready() const { return shaper_->ready(); }
  // What the engine must measure with, so the layout holds what is drawn.
  const std::shared_ptr<const TextShaper>& shaper() const { return shaper_; }

  // Paints into the renderer's current viewport.
  void draw(const DrawCommand& c);
  // Frees strings not drawn for a while.
  void endFrame();
  size_t cachedStrings() const { return strings_.size(); }

  // The size of the picture one line is drawn as, and the line skip.
  LineSize measure(const std::string& line, int px, bool bold) const;
  int lineSkip(int px, bool bold) const;
  // The size of the texture made for a line (0 x 0 when none could be made): the test that the
  // window draws what the layout measured reads it.
  LineSize drawnSize(const std::string& line, int px, bool bold);

  // Where a w x h block sits in the box for an alignment (exposed for tests).
  static SDL_Rect placeInBox(int w, int h, Vec2 boxMin, Vec2 boxMax, TextAnchor a);

 private:
  struct StringKey {
    std::string text;
    int px;
    bool bold;
    int outline;
    auto operator<=>(const StringKey&) const = default;  // NOLINT(modernize-use-nullptr): misread of a defaulted <=>
  };
  struct StringEntry {
    SDL_Texture* texture = nullptr;  // white coverage, tinted
    SDL_Texture* colour = nullptr;   // colour glyphs, only faded
    int w = 0, h = 0;
    int64_t lastUsed = 0;
  };
  const StringEntry* string(const StringKey& key);
  void drawLines(const DrawCommand& c, const std::vector<std::string>& lines, Vec2 inkMin, Vec2 inkMax, int skip,
                 int outline);
  void paint(const StringEntry& e, int x, int y, Color tint, float alpha);

  SDL_Renderer* renderer_;
  std::shared_ptr<const TextShaper> shaper_;
  bool warned_ = false;
  std::map<StringKey, StringEntry> strings_;
  int64_t frame_ = 0;
};

}  // namespace tc
