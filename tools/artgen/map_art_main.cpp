// tumblecrate-mapart OUTDIR
// Writes the level map's code-drawn pictures ("Map/level_opened", ...) as PNG files under OUTDIR,
// so the game reads them at start instead of drawing them. The drawing itself is the game's own
// (game/progression/map_art.cpp); this only encodes it.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "art_writer.h"
#include "canvas.h"
#include "map_art.h"
#include "tc/cli.h"
#include "tc/log.h"

namespace {

// Straight RGBA rows from the top into cairo's premultiplied native ARGB.
bool copyInto(const tc::Texture& tex, artgen::Canvas& canvas) {
  const std::vector<uint8_t>& px = tex.pixels();
  if (px.size() != static_cast<size_t>(tex.width()) * static_cast<size_t>(tex.height()) * 4) return false;
  cairo_surface_t* s = canvas.surface();
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < tex.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < tex.width(); ++x) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(tex.width()) + static_cast<size_t>(x)) * 4];
      const uint32_t a = p[3];
      auto pre = [a](uint8_t c) { return (static_cast<uint32_t>(c) * a + 127) / 255; };
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir;
  tc::cli::Parser cli("tumblecrate-mapart", "Writes the level map's code-drawn pictures as PNG files under OUTDIR.");
  cli.operand("OUTDIR", "the generated resources folder", tc::cli::text(outDir, "a folder"));
  tc::LogLevel logLevel = tc::LogLevel::Warning;
  tc::addLogOptions(cli, logLevel);
  if (auto exit = cli.run(argc, argv)) return *exit;
  tc::setLogThreshold(logLevel);
  // No manifest: these files are not the art generator's to list or remove.
  artgen::ArtWriter writer(outDir);
  int failed = 0;
  for (const auto& [path, sprite] : drawnMapPictures()) {
    if (!sprite || !sprite->texture) continue;
    const tc::Texture& tex = *sprite->texture;
    artgen::Canvas canvas(tex.width(), tex.height());
    if (!copyInto(tex, canvas)) {
      std::fprintf(stderr, "tumblecrate-mapart: %s has no pixels\n", path.c_str());
      ++failed;
      continue;
    }
    writer.write(path, canvas);
  }
  for (const std::string& e : writer.errors()) std::fprintf(stderr, "tumblecrate-mapart: %s\n", e.c_str());
  cairo_debug_reset_static_data();
  return failed == 0 && writer.ok() ? 0 : 1;
}
