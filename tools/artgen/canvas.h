#pragma once

#include <cairo.h>

#include <filesystem>

namespace artgen {

// Owns one ARGB image and a drawing context on it. Everything is drawn with
// anti-aliasing on a transparent background.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Writes the image as PNG; false when the file cannot be written.
  bool writePng(const std::filesystem::path& file) const;

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace artgen
