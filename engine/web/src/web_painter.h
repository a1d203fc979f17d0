#pragma once
// Paints the engine's draw list with WebGL (OpenGL ES 2 as the browser offers it): one shader
// for textured, tinted triangles, scissoring for clips, pictures and lines of text uploaded
// once and dropped when unused for a while.
#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "tc/draw_list.h"
#include "tc/web/web_backend.h"

namespace tc {

class WebPainter {
 public:
  WebPainter();
  ~WebPainter();
  bool ready() const { return program_ != 0; }
  bool fillSides = true;  // the game blurred into the canvas beyond 9:16, not plain bars
  void paint(const DrawList& list, const WebView& view);
  void endFrame();
  size_t textureCount() const { return textures_.size(); }

 private:
  struct GlVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  struct Tex {
    GLuint id = 0;
    int w = 0, h = 0;
    int64_t lastUsed = 0;
    std::weak_ptr<Texture> source;
  };
  struct TextKey {
    std::string text;
    int px = 0;
    bool bold = false;
    int outline = 0;
    bool operator<(const TextKey& o) const {
      return std::tie(text, px, bold, outline) < std::tie(o.text, o.px, o.bold, o.outline);
    }
  };

  // A picture to draw into.
  struct Target {
    GLuint fbo = 0, tex = 0;
    int w = 0, h = 0;
    bool resize(int w, int h);
    void release();
  };
  // Where the view is drawn now: its top-left and the height of what it is drawn into.
  struct Origin {
    int x = 0, y = 0, h = 0;
  };

  void paintCommands(const DrawList& list);
  void blit(GLuint tex, float x, float y, float w, float h, int outW, int outH, Color tint);
  const Tex* texture(const std::shared_ptr<Texture>& t);
  const Tex* text(const TextKey& key);
  void drawText(const DrawCommand& c);
  void quad(const Tex& t, int x, int y, Color tint);
  void setClip(const std::optional<ClipRect>& clip);
  void bind(GLuint tex);
  void flush();

  GLuint program_ = 0, buffer_ = 0, white_ = 0;
  GLint screenLoc_ = -1;
  GLuint bound_ = 0;
  std::vector<GlVertex> batch_;
  std::optional<ClipRect> clip_;
  WebView view_;
  Origin target_;
  Target frameTarget_, blur_[5];
  std::unordered_map<uint64_t, Tex> textures_;
  std::map<TextKey, Tex> strings_;
  int64_t frame_ = 0;
};

}  // namespace tc
