/*
 * Paints a draw list with WebGL, gathering triangles that share a texture and a clip into one
 * batch that is sent when either changes. Pictures and rasterised text lines are uploaded on first
 * use and cached by the frame they were last used in, which endFrame() reads to drop idle ones, so
 * it has to follow each paint. paint() draws the game view straight to the canvas, or into an
 * offscreen picture when the canvas has room beside the view and that picture can be made. In the
 * second case the picture is shrunk, stretched over the canvas as a backdrop, and drawn again
 * sharp on top.
 */
#include "web_painter.h"

#include <algorithm>
#include <cmath>

#include "tc/log.h"
#include "tc/text_layout.h"
#include "web_text.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace tc {
namespace {

constexpr int64_t kIdleTextureFrames = 600;  // a picture unused for 10 s gives back its copy
// Text is swept every 30 frames, so an unused line goes 91 to 120 frames after its last use.
constexpr int64_t kIdleTextFrames = 90;

// Takes pixels from the top-left and flips y for GL: with uScreen at 720 x 1280, the point (360,
// 0) becomes (0, 1), the middle of the top edge.
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uScreen;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
})";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; })";

uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.0f)); }
// Anchors count along rows of three: value 5 is column 2, row 1, so right-aligned and vertically
// centred.
int horizontalOf(TextAnchor a) { return static_cast<int>(a) % 3; }
int verticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }

GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    logError(std::string("WebGL: a shader does not compile: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A null rgba only reserves the storage, as Target::resize needs. Clamped edges and no mipmaps let
// WebGL 1 sample sizes that are not powers of two. The GL binding changes here without bound_
// knowing, which is why flush() binds its texture again each time.
GLuint upload(int w, int h, const uint8_t* rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return id;
}

bool sameClip(const std::optional<ClipRect>& a, const std::optional<ClipRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

}  // namespace

// A failed compile or link returns early with program_ unset, and WebBackend::open() asks ready()
// straight afterwards.
WebPainter::WebPainter() {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Locations must be bound before the link to take effect; flush() and paint() rely on the
  // numbers 0, 1 and 2.
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aUv");
  glBindAttribLocation(p, 2, "aColor");
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    logError("WebGL: the shader program does not link");
    glDeleteProgram(p);
    return;
  }
  program_ = p;
  screenLoc_ = glGetUniformLocation(p, "uScreen");
  glGenBuffers(1, &buffer_);
  // Shapes without a picture sample this one white pixel, so the shader's multiplication leaves
  // their vertex colour as it is and one program serves both.
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = upload(1, 1, white);
}

WebPainter::~WebPainter() {
  frameTarget_.release();
  for (Target& t : blur_) t.release();
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [k, t] : strings_) glDeleteTextures(1, &t.id);
  if (white_) glDeleteTextures(1, &white_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (program_) glDeleteProgram(program_);
}

// Finds or makes the GL copy of a picture, trying raw pixels first, then encoded bytes, then the
// file. A failed decode is stored with id 0 and answered with null, and each request renews
// lastUsed, so a broken picture still being drawn is not decoded every frame.
const WebPainter::Tex* WebPainter::texture(const std::shared_ptr<Texture>& t) {
  auto it = textures_.find(t->id());
  if (it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
  }
  Tex tex;
  tex.source = t;
  tex.lastUsed = frame_;
  if (!t->pixels().empty()) {
    tex.w = t->width();
    tex.h = t->height();
    tex.id = upload(tex.w, tex.h, t->pixels().data());
  } else {
    int w = 0, h = 0, n = 0;
    stbi_uc* px = nullptr;
    if (!t->encoded().empty())
      px = stbi_load_from_memory(t->encoded().data(), static_cast<int>(t->encoded().size()), &w, &h, &n, 4);
    else if (!t->file().empty())
      px = stbi_load(t->file().c_str(), &w, &h, &n, 4);
    if (px) {
      tex.w = w;
      tex.h = h;
      // The size is known only after decoding, so it is handed back to the shared texture.
      t->setSize(w, h);
      tex.id = upload(w, h, px);
      stbi_image_free(px);
    } else {
      logWarning("Can not decode picture " + t->file().string());  // kept as a miss, not retried
    }
  }
  auto& slot = textures_[t->id()] = tex;
  return slot.id ? &slot : nullptr;
}

// The outline width is part of the key, so a line's body and its ring are two textures. A line
// that rasters to nothing is not cached and gives null.
const WebPainter::Tex* WebPainter::text(const TextKey& key) {
  auto it = strings_.find(key);
  if (it != strings_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const CanvasLine line = rasterLine(key.text, key.px, key.bold, key.outline);
  if (line.w <= 0 || line.h <= 0) return nullptr;
  Tex t;
  t.w = line.w;
  t.h = line.h;
  t.lastUsed = frame_;
  t.id = upload(line.w, line.h, line.rgba.data());
  return &strings_.emplace(key, t).first->second;
}

// A batch is drawn with one texture, so what is queued must go out under the old one before bound_
// changes.
void WebPainter::bind(GLuint tex) {
  if (tex == bound_) return;
  flush();
  bound_ = tex;
}

void WebPainter::flush() {
  if (batch_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, bound_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(GlVertex)), batch_.data(),
               GL_STREAM_DRAW);
  // The offsets follow GlVertex: two position floats at 0, two uv floats at 8, four colour bytes
  // at 16. The colour is normalised, so byte 255 reaches the shader as 1.0.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(8));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(16));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  batch_.clear();
}

// The scissor applies at draw time, so queued vertices are flushed under the old clip first. With
// a target 1280 high at y 0, a clip at y 100 and 50 high starts at 1280 - 100 - 50 = 1130 from the
// bottom. Negative sizes are raised to 0 because GL rejects them.
void WebPainter::setClip(const std::optional<ClipRect>& clip) {
  if (sameClip(clip, clip_)) return;
  flush();
  clip_ = clip;
  if (!clip) {
    glScissor(target_.x, target_.h - target_.y - view_.h, view_.w, view_.h);
    return;
  }
  // Clips are in view pixels from the top-left; the scissor counts from the canvas's bottom.
  glScissor(target_.x + clip->x, target_.h - target_.y - clip->y - clip->h, std::max(0, clip->w), std::max(0, clip->h));
}

void WebPainter::quad(const Tex& t, int x, int y, Color tint) {
  bind(t.id);
  const uint8_t r = to8(tint.r), g = to8(tint.g), b = to8(tint.b), a = to8(tint.a);
  const float x0 = float(x), y0 = float(y), x1 = float(x + t.w), y1 = float(y + t.h);
  const GlVertex v[6] = {{x0, y0, 0, 0, r, g, b, a}, {x1, y0, 1, 0, r, g, b, a}, {x1, y1, 1, 1, r, g, b, a},
                         {x0, y0, 0, 0, r, g, b, a}, {x1, y1, 1, 1, r, g, b, a}, {x0, y1, 0, 1, r, g, b, a}};
  batch_.insert(batch_.end(), v, v + 6);
}

// Uses the lines and ink box laid out by the core when there are any, and otherwise wraps and
// aligns the text itself. Both ways end in an ink box that includes the outline, from which the
// lines are placed one by one.
void WebPainter::drawText(const DrawCommand& c) {
  if (c.text.empty() || c.pixelSize < 1) return;
  const int px = std::max(1, static_cast<int>(std::lround(c.pixelSize)));
  std::vector<std::string> lines = c.lines;
  Vec2 inkMin = c.inkMin, inkMax = c.inkMax;
  int skip = c.lineSkip;
  int o = c.outline.a > 0 ? c.outlinePx : 0;
  if (lines.empty()) {
    // Not laid out by the core: broken to the box width here, with the same measuring.
    const CanvasTextMeasurer m;
    o = c.outline.a > 0 ? outlinePixels(px) : 0;
    const int wrap = std::max(1, static_cast<int>(std::floor(c.boxMax.x - c.boxMin.x)));
    lines = wrapLines(m, c.text, px, c.bold, wrap);
    skip = m.lineSkip(px, c.bold);
    int w = 0, h = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const LineSize s = m.line(lines[i], px, c.bold);
      w = std::max(w, s.w);
      // Height runs to the bottom of the lowest line: three lines with a skip of 40 and a height
      // of 30 give 2 * 40 + 30 = 110, and an outline of 2 makes it 114.
      h = std::max(h, static_cast<int>(i) * skip + s.h);
    }
    w += 2 * o;
    h += 2 * o;
    const float boxW = c.boxMax.x - c.boxMin.x, boxH = c.boxMax.y - c.boxMin.y;
    float x = c.boxMin.x, y = c.boxMin.y;
    if (horizontalOf(c.alignment) == 1) x += (boxW - float(w)) / 2;
    if (horizontalOf(c.alignment) == 2) x = c.boxMax.x - float(w);
    if (verticalOf(c.alignment) == 1) y += (boxH - float(h)) / 2;
    if (verticalOf(c.alignment) == 2) y = c.boxMax.y - float(h);
    // Whole pixels keep each texel of the text on one screen pixel; a fraction would blur it
    // through the linear filter.
    inkMin = {std::round(x), std::round(y)};
    inkMax = {inkMin.x + float(w), inkMin.y + float(h)};
  }
  const int align = horizontalOf(c.alignment);
  // The outline margin is taken off both sides, so alignment works on the letters and not on their
  // ring.
  const int left = static_cast<int>(std::lround(inkMin.x)) + o;
  const int right = static_cast<int>(std::lround(inkMax.x)) - o;
  int y = static_cast<int>(std::lround(inkMin.y)) + o;
  for (const std::string& line : lines) {
    // An empty line draws nothing but still moves y down by one skip.
    if (const Tex* body = line.empty() ? nullptr : text({line, px, c.bold, 0})) {
      const int x = align == 0 ? left : align == 2 ? right - body->w : left + (right - left - body->w) / 2;
      // The ring goes first so the body covers its inside. Its call to text() may insert into
      // strings_ while body is still in use, so that container must keep its elements in place.
      if (o > 0)
        if (const Tex* ring = text({line, px, c.bold, o})) {
          Color ringTint = c.outline;
          // The text's own alpha scales the ring too, so both fade together: an outline of 0.8 on
          // text at 0.5 is drawn at 0.4.
          ringTint.a = c.outline.a * c.color.a;
          quad(*ring, x - o, y - o, ringTint);
        }
      quad(*body, x, y, c.color);
    }
    y += skip;
  }
}

// Keeps the target when the size is unchanged, so a steady canvas allocates nothing per frame.
// Otherwise it leaves the default framebuffer bound, so callers bind fbo afterwards. On failure
// everything is released and the size is 0 again.
bool WebPainter::Target::resize(int tw, int th) {
  if (fbo && w == tw && h == th) return true;
  release();
  w = tw;
  h = th;
  tex = upload(tw, th, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) release();
  return ok;
}

void WebPainter::Target::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (tex) glDeleteTextures(1, &tex);
  fbo = tex = 0;
  w = h = 0;
}

// Draws one rectangle at once in the pixel space of an outW x outH target. It replaces the batch
// and bound_ without flushing, so the caller must have flushed before.
void WebPainter::blit(GLuint tex, float x, float y, float w, float h, int outW, int outH, Color tint) {
  // A picture drawn into a framebuffer is stored bottom row first: read it upside down.
  const uint8_t r = to8(tint.r), g = to8(tint.g), b = to8(tint.b), a = to8(tint.a);
  const GlVertex v[6] = {{x, y, 0, 1, r, g, b, a}, {x + w, y, 1, 1, r, g, b, a},     {x + w, y + h, 1, 0, r, g, b, a},
                         {x, y, 0, 1, r, g, b, a}, {x + w, y + h, 1, 0, r, g, b, a}, {x, y + h, 0, 0, r, g, b, a}};
  glUniform2f(screenLoc_, static_cast<float>(outW), static_cast<float>(outH));
  bound_ = tex;
  batch_.assign(v, v + 6);
  flush();
}

void WebPainter::paint(const DrawList& list, const WebView& view) {
  view_ = view;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, view.canvasW, view.canvasH);
  glClearColor(27 / 255.f, 21 / 255.f, 48 / 255.f, 1);  // the page's own background
  glClear(GL_COLOR_BUFFER_BIT);
  // The canvas has been cleared by now, so it shows the page's colour even when there is no view
  // or no shader program.
  if (view.empty() || !ready()) return;

  glUseProgram(program_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glActiveTexture(GL_TEXTURE0);
  // A screen wider or taller than 9:16 (most phones) shows the game blurred at its sides, not
  // bars: the frame is drawn into a picture first, then both are put on the canvas.
  const bool sides =
      fillSides && (view.w < view.canvasW || view.h < view.canvasH) && frameTarget_.resize(view.w, view.h);
  if (sides) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget_.fbo);
    // The offscreen picture is exactly the view, so its origin is 0 and its height the view's.
    // setClip() works from target_ and needs no other change between the two cases.
    target_ = {0, 0, view.h};
  } else {
    target_ = {view.x, view.y, view.canvasH};
  }
  glEnable(GL_SCISSOR_TEST);
  glViewport(target_.x, target_.h - target_.y - view.h, view.w, view.h);
  clip_.reset();
  // Set directly, because after the reset setClip() would see no change for a command without a
  // clip and leave the previous scissor standing.
  glScissor(target_.x, target_.h - target_.y - view.h, view.w, view.h);
  const Color& bg = list.clearColor;
  glClearColor(bg.r, bg.g, bg.b, 1);
  // A clear obeys the scissor, so the game's colour fills the view only and the canvas around it
  // keeps the page's.
  glClear(GL_COLOR_BUFFER_BIT);
  glUniform2f(screenLoc_, static_cast<float>(view.w), static_cast<float>(view.h));
  glEnable(GL_BLEND);
  // Alpha has its own factors so an opaque target stays opaque: 0.5 drawn over 1 gives 0.5 + 1 *
  // 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  bound_ = white_;
  paintCommands(list);
  // The last batch has to reach the frame picture before the framebuffer changes below.
  flush();
  if (!sides) return;

  // The scissor still holds the last command's clip and would cut the copies, which are meant to
  // replace their target without blending.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Halved five times (each a 2 x 2 average by the linear filter), then stretched over the whole
  // canvas: a cheap wide blur, dimmed so the game stands out.
  GLuint src = frameTarget_.tex;
  // From 720 x 1280 the sizes run 360 x 640, 180 x 320 and on, odd ones rounding down and none
  // below 1. If a target can not be made, the smallest picture so far is stretched instead.
  int w = view.w, h = view.h;
  for (Target& t : blur_) {
    const int sw = std::max(1, w / 2), sh = std::max(1, h / 2);
    if (!t.resize(sw, sh)) break;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, sw, sh);
    blit(src, 0, 0, float(sw), float(sh), sw, sh, Color::white());
    src = t.tex;
    w = sw;
    h = sh;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, view.canvasW, view.canvasH);
  // The larger ratio covers the canvas and lets the rest overhang: a 720 x 1280 view on a 1440 x
  // 1280 canvas scales by 2 to 1440 x 2560, starting at y -640.
  const float scale = std::max(float(view.canvasW) / float(view.w), float(view.canvasH) / float(view.h));
  const float coverW = float(view.w) * scale, coverH = float(view.h) * scale;
  blit(src, (float(view.canvasW) - coverW) / 2, (float(view.canvasH) - coverH) / 2, coverW, coverH, view.canvasW,
       view.canvasH, Color::rgba8(150, 150, 160));
  blit(frameTarget_.tex, float(view.x), float(view.y), float(view.w), float(view.h), view.canvasW, view.canvasH,
       Color::white());
}

// Commands are drawn in list order, later ones over earlier ones, so neighbours sharing a clip and
// texture join one batch but nothing is reordered to gain more.
void WebPainter::paintCommands(const DrawList& list) {
  for (const DrawCommand& c : list.commands) {
    setClip(c.clip);
    if (c.kind == DrawCommand::Kind::Text) {
      drawText(c);
      continue;
    }
    if (c.vertices.size() < 3) continue;
    GLuint tex = white_;
    if (c.texture) {
      const Tex* t = texture(c.texture);
      if (!t) continue;  // undecodable picture: skip rather than paint a white block
      tex = t->id;
    }
    bind(tex);
    // Leftover vertices are cut off, 8 becoming 6; otherwise they would shift the triangles of the
    // next command in the same batch.
    const size_t whole = c.vertices.size() - c.vertices.size() % 3;
    for (size_t i = 0; i < whole; ++i) {
      const Vertex& v = c.vertices[i];
      batch_.push_back(
          {v.pos.x, v.pos.y, v.uv.x, v.uv.y, to8(v.color.r), to8(v.color.g), to8(v.color.b), to8(v.color.a)});
    }
  }
}

// Advances the clock that lastUsed is measured by, then sweeps text every 30 frames and pictures
// every 120.
void WebPainter::endFrame() {
  ++frame_;
  if (frame_ % 30 == 0)
    for (auto it = strings_.begin(); it != strings_.end();) {
      if (frame_ - it->second.lastUsed > kIdleTextFrames) {
        glDeleteTextures(1, &it->second.id);
        it = strings_.erase(it);
      } else {
        ++it;
      }
    }
  if (frame_ % 120 == 0)
    for (auto it = textures_.begin(); it != textures_.end();) {
      // A picture whose owner has let it go is dropped at the next sweep, without waiting out the
      // idle limit. Failed decodes hold id 0 and have no texture to delete.
      if (it->second.source.expired() || frame_ - it->second.lastUsed > kIdleTextureFrames) {
        if (it->second.id) glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
}

}  // namespace tc
