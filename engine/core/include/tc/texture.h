#pragma once
// Pictures and sprites. The core knows a picture's size and where its pixels come from;
// a backend turns that into something it can draw, once, on first use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tc/types.h"

namespace tc {

class Texture {
 public:
  // From a PNG file (size read from its header; pixels decoded by the backend).
  static std::shared_ptr<Texture> fromFile(std::filesystem::path file);
  // The same when the size is known already (0 x 0: not a picture).
  static std::shared_ptr<Texture> fromFile(std::filesystem::path file, int w, int h);
  // From encoded picture bytes (a downloaded avatar, say).
  static std::shared_ptr<Texture> fromEncoded(std::vector<uint8_t> bytes);
  // From raw RGBA pixels, row by row from the top.
  static std::shared_ptr<Texture> fromPixels(int w, int h, std::vector<uint8_t> rgba);
  static std::shared_ptr<Texture> solid(Color c) {
    return fromPixels(1, 1, {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), uint8_t(c.a * 255)});
  }

  ~Texture();
  uint64_t id() const { return id_; }
  // Pictures alive in the process (for memory checks).
  static size_t liveCount();
  int width() const { return w_; }
  int height() const { return h_; }
  const std::filesystem::path& file() const { return file_; }
  const std::vector<uint8_t>& encoded() const { return encoded_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Called by a backend that learnt the real size while decoding.
  void setSize(int w, int h) {
    w_ = w;
    h_ = h;
  }

 private:
  Texture();
  uint64_t id_;
  int w_ = 0, h_ = 0;
  std::filesystem::path file_;
  std::vector<uint8_t> encoded_;
  std::vector<uint8_t> pixels_;
};

struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;               // pixel rectangle in the texture (x, y from the top-left)
  Vec2 pivot{0.5f, 0.5f};  // in [0, 1] of the rectangle, y up
  float pixelsPerUnit = 100;
  Vec2 border[2]{};  // nine-slice insets in pixels: {left, bottom}, {right, top}
  std::string name;

  float worldWidth() const { return rect.w / pixelsPerUnit; }
  float worldHeight() const { return rect.h / pixelsPerUnit; }
  static std::shared_ptr<Sprite> whole(std::shared_ptr<Texture> tex, std::string name = {});
};

// Reads width and height from a PNG header; false when the file is not a PNG.
bool readPngSize(const std::filesystem::path& file, int& w, int& h);
// The same, read from the file every time (for a caller that keeps what it learnt).
bool readPngHeader(const std::filesystem::path& file, int& w, int& h);
bool readPngSize(const std::vector<uint8_t>& bytes, int& w, int& h);

}  // namespace tc
