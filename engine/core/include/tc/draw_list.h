#pragma once
// What one frame draws, in order: the core builds it, a backend paints it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tc/texture.h"
#include "tc/types.h"
#include "tc/ui.h"

namespace tc {

struct Vertex {
  Vec2 pos;  // screen pixels, origin top-left
  Vec2 uv;   // 0..1 in the texture, origin top-left
  Color color;
};

struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin top-left
};

struct DrawCommand {
  enum class Kind { Triangles, Text };
  Kind kind = Kind::Triangles;
  std::shared_ptr<Texture> texture;  // null: plain colour
  std::vector<Vertex> vertices;      // Triangles: three per triangle
  std::optional<ClipRect> clip;
  // Text
  std::string text;
  float pixelSize = 0;
  bool bold = false;
  Color color;
  Color outline = Color::clear();
  Vec2 boxMin, boxMax;  // screen pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Who drew it, for tests and the debug overlay.
  const GameObject* source = nullptr;
};

struct DrawList {
  Color clearColor = Color::black();
  int screenW = 0, screenH = 0;
  std::vector<DrawCommand> commands;
  void clear() { commands.clear(); }
};

}  // namespace tc
