// Builds the frame's draw list: world sprites by sorting layer and order, then every
// canvas by its sorting order, each in hierarchy order.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tc/components.h"
#include "tc/engine.h"

namespace tc {

namespace {

// One of these serves a whole buildDrawList call, so mirrored has to be set again before each
// canvas is walked.
struct Ctx {
  DrawList& out;
  const Engine& eng;
  bool mirrored = false;  // the canvas being drawn is laid out right to left
};

// Emits one command per quad, with positions already in screen pixels. The two triangles share the
// diagonal from corner 0 to corner 2.
void pushQuad(DrawList& out, const std::shared_ptr<Texture>& tex, const Vec2 pos[4], const Vec2 uv[4], Color c,
              const std::optional<ClipRect>& clip, const GameObject* src) {
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Triangles;
  cmd.texture = tex;
  cmd.clip = clip;
  cmd.source = src;
  // corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  cmd.vertices.reserve(6);
  for (int i : idx) cmd.vertices.push_back({pos[i], uv[i], c});
  out.commands.push_back(std::move(cmd));
}

// UV of a pixel rectangle of a texture, corners as above.
void rectUV(const Sprite* s, float u0, float v0, float u1, float v1, Vec2 uv[4]) {
  // u/v in 0..1 of the sprite rectangle, v up.
  float tw = s && s->texture && s->texture->width() > 0 ? float(s->texture->width()) : 1.f;
  float th = s && s->texture && s->texture->height() > 0 ? float(s->texture->height()) : 1.f;
  // With no sprite the rectangle and texture size are both 1, so u passes through unchanged and v
  // is only turned over.
  Rect r = s ? s->rect : Rect{0, 0, 1, 1};
  auto U = [&](float u) { return (r.x + u * r.w) / tw; };
  // Sprite rectangles count rows from the top, so v is reversed. With y 16 and h 32 in a texture
  // 64 high, v = 0 gives 48 / 64 = 0.75 and v = 1 gives 16 / 64 = 0.25.
  auto V = [&](float v) { return (r.y + (1 - v) * r.h) / th; };
  uv[0] = {U(u0), V(v0)};
  uv[1] = {U(u1), V(v0)};
  uv[2] = {U(u1), V(v1)};
  uv[3] = {U(u0), V(v1)};
}

Vec2 toScreen(const Engine& e, const Affine& m, Vec2 local) {
  Vec2 w = m.apply(local);
  return e.worldToScreen({w.x, w.y, 0});
}

// A sub-rectangle of a local rect, drawn with the matching part of the sprite.
void drawPart(Ctx& c, const Affine& m, const Sprite* s, Rect local, float u0, float v0, float u1, float v1, Color col,
              const std::optional<ClipRect>& clip, const GameObject* src) {
  // Each corner is mapped on its own, so a rotated or skewed object keeps its shape on screen.
  Vec2 pos[4] = {toScreen(c.eng, m, {local.x, local.y}), toScreen(c.eng, m, {local.x + local.w, local.y}),
                 toScreen(c.eng, m, {local.x + local.w, local.y + local.h}),
                 toScreen(c.eng, m, {local.x, local.y + local.h})};
  Vec2 uv[4];
  rectUV(s, u0, v0, u1, v1, uv);
  pushQuad(c.out, s ? s->texture : nullptr, pos, uv, col, clip, src);
}

void drawImage(Ctx& c, Image& img, const Affine& mIn, float alpha, const std::optional<ClipRect>& clip) {
  Rect r = img.rect().localRect();
  Affine m = mIn;
  // A negative determinant means the map turns the picture over. Images that ask to mirror with
  // the layout keep that.
  if (c.mirrored && m.a * m.d - m.b * m.c < 0 && !img.mirrorWithLayout) {
    // Under a mirrored interface: flipped back about its own middle, in the same place.
    Affine flip;
    flip.a = -1;
    // Sends x to 2 * r.x + r.w - x, which swaps the two sides: with r.x 10 and r.w 20, 10 becomes
    // 30 and 30 becomes 10. The flip applies in local space, before the object's own map.
    flip.tx = 2 * r.x + r.w;
    m = m * flip;
  }
  const Sprite* s = img.sprite.get();
  Color col = img.color;
  col.a *= alpha;
  if (col.a <= 0) return;
  const GameObject* src = img.gameObject();
  if (img.preserveAspect && s && s->rect.w > 0 && s->rect.h > 0) {
    // The sprite fits inside the rectangle and is centred along the axis with room to spare. A 2:1
    // sprite in a 100 by 100 rectangle is drawn 100 by 50, starting 25 up.
    float sa = s->rect.w / s->rect.h, ra = r.w / r.h;
    if (sa > ra) {
      float h = r.w / sa;
      r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
    } else {
      float w = r.h * sa;
      r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
  }
  if (img.type == ImageType::Filled) {
    float f = clamp01(img.fillAmount);
    if (f <= 0) return;
    if (img.fillMethod == FillMethod::Horizontal) {
      // The rectangle and its UVs are cut by the same fraction, so the picture is cropped rather
      // than squeezed. At 0.25, origin 0 shows the left quarter and any other origin shows the
      // right quarter, with u from 0.75 to 1.
      if (img.fillOrigin == 0)
        drawPart(c, m, s, {r.x, r.y, r.w * f, r.h}, 0, 0, f, 1, col, clip, src);
      else
        drawPart(c, m, s, {r.x + r.w * (1 - f), r.y, r.w * f, r.h}, 1 - f, 0, 1, 1, col, clip, src);
      return;
    }
    if (img.fillMethod == FillMethod::Vertical) {
      if (img.fillOrigin == 0)
        drawPart(c, m, s, {r.x, r.y, r.w, r.h * f}, 0, 0, 1, f, col, clip, src);
      else
        drawPart(c, m, s, {r.x, r.y + r.h * (1 - f), r.w, r.h * f}, 0, 1 - f, 1, 1, col, clip, src);
      return;
    }
    // Radial: a fan from the centre, clockwise from the top.
    DrawCommand cmd;
    cmd.texture = s ? s->texture : nullptr;
    cmd.clip = clip;
    cmd.source = src;
    // A full circle takes 64 triangles and smaller fills take a matching share: 0.25 gives 16, and
    // 0.01 still gives 1.
    const int steps = std::max(1, static_cast<int>(std::ceil(f * 64)));
    Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // Finds where a ray from the centre leaves the rectangle. Sine for x and cosine for y put
    // angle 0 at the top and turn clockwise. The nearer of the side and top or bottom hits wins; a
    // ray parallel to a side gets 1e9 so that side is never chosen. In a 100 by 50 rectangle, a
    // quarter turn gives t = 50, the middle of the right side.
    auto edge = [&](float ang) {
      float dx = std::sin(ang), dy = std::cos(ang);
      float tx = std::fabs(dx) > 1e-6f ? (r.w / 2) / std::fabs(dx) : 1e9f;
      float ty = std::fabs(dy) > 1e-6f ? (r.h / 2) / std::fabs(dy) : 1e9f;
      float t = std::min(tx, ty);
      return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    auto vert = [&](Vec2 p) {
      float u = (p.x - r.x) / r.w, v = (p.y - r.y) / r.h;
      Vec2 uv[4];
      // A part of no size puts all four corners on one point, so uv[0] is the UV of p.
      rectUV(s, u, v, u, v, uv);
      return Vertex{toScreen(c.eng, m, p), uv[0], col};
    };
    const float total = f * 2 * std::numbers::pi_v<float>;
    for (int i = 0; i < steps; ++i) {
      float a0 = total * i / steps, a1 = total * (i + 1) / steps;
      cmd.vertices.push_back(vert(centre));
      cmd.vertices.push_back(vert(edge(a0)));
      cmd.vertices.push_back(vert(edge(a1)));
    }
    c.out.commands.push_back(std::move(cmd));
    return;
  }
  // A sliced image whose sprite has no borders falls through to the plain quad at the end.
  if (img.type == ImageType::Sliced && s &&
      (s->border[0].x > 0 || s->border[0].y > 0 || s->border[1].x > 0 || s->border[1].y > 0)) {
    float L = s->border[0].x, B = s->border[0].y, R = s->border[1].x, T = s->border[1].y;
    // Taken from the full borders before the shrinking below, so a shrunken corner still shows its
    // whole artwork. Borders of 20 on a sprite 100 wide cut it at 0, 0.2, 0.8 and 1.
    float us[4] = {0, L / s->rect.w, 1 - R / s->rect.w, 1};
    float vs[4] = {0, B / s->rect.h, 1 - T / s->rect.h, 1};
    // A rectangle smaller than its two borders draws them smaller, side by side, rather than
    // over one another (a short button keeps round ends instead of growing corners).
    if (L + R > r.w && L + R > 0) {
      // With borders of 20 and 20 in a width of 30, k is 0.75: each becomes 15 and the middle
      // column has no width.
      const float k = r.w / (L + R);
      L *= k;
      R *= k;
    }
    if (B + T > r.h && B + T > 0) {
      const float k = r.h / (B + T);
      B *= k;
      T *= k;
    }
    // Corners keep their border size, edges stretch along one axis and the middle stretches along
    // both.
    float xs[4] = {r.x, r.x + L, r.x + r.w - R, r.x + r.w};
    float ys[4] = {r.y, r.y + B, r.y + r.h - T, r.y + r.h};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi)
        drawPart(c, m, s, {xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]}, us[xi], vs[yi], us[xi + 1],
                 vs[yi + 1], col, clip, src);
    return;
  }
  drawPart(c, m, s, r, 0, 0, 1, 1, col, clip, src);
}

// Takes no map, unlike drawImage, because the text's own placement() supplies the box and ink
// bounds. Fully faded text is skipped together with its outline.
void drawText(Ctx& c, Text& t, float alpha, const std::optional<ClipRect>& clip) {
  if (t.text.empty()) return;
  Color col = t.color;
  col.a *= alpha;
  if (col.a <= 0) return;
  const TextPlacement p = t.placement();
  if (p.fit.lines.empty()) return;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Text;
  cmd.text = t.text;
  cmd.pixelSize = static_cast<float>(p.fit.px);
  cmd.bold = t.bold;
  cmd.color = col;
  cmd.outline = t.outlineColor;
  // The outline fades with the canvas groups above it, but not with the text colour's own alpha.
  cmd.outline.a *= alpha;
  cmd.boxMin = p.boxMin;
  cmd.boxMax = p.boxMax;
  cmd.lines = p.fit.lines;
  cmd.inkMin = p.inkMin;
  cmd.inkMax = p.inkMax;
  cmd.lineSkip = p.fit.lineSkip;
  cmd.outlinePx = p.fit.outline;
  cmd.alignment = p.alignment;
  cmd.clip = clip;
  cmd.source = t.gameObject();
  c.out.commands.push_back(std::move(cmd));
}

// An empty `a` means no clipping so far, so `b` stands alone.
std::optional<ClipRect> intersect(const std::optional<ClipRect>& a, ClipRect b) {
  if (!a) return b;
  int x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  int x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  // Rectangles that do not meet give a size of 0, never a negative one: 0..10 against 20..30 has
  // x0 20 and x1 10. The result is still a clip, since an empty optional would mean unclipped.
  return ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// `m`: the object's local-to-world map, built down the walk instead of up each parent chain.
void walkCanvas(Ctx& c, GameObject* go, const Affine& m, float alpha, std::optional<ClipRect> clip) {
  if (!go->activeSelf() || go->isDestroying()) return;
  // Group alphas multiply down the tree: 0.5 inside 0.5 draws at 0.25. alpha and clip are passed
  // by value, so a change here reaches this object and its descendants but not its siblings.
  if (auto* cg = go->getComponent<CanvasGroup>()) alpha *= cg->alpha;
  if (go->mayHave(Component::kGraphic))
    for (auto& comp : go->components()) {
      if (!comp->enabled()) continue;
      if (auto* img = Component::as<Image>(comp.get()))
        drawImage(c, *img, m, alpha, clip);
      else if (auto* txt = Component::as<Text>(comp.get()))
        drawText(c, *txt, alpha, clip);
    }
  // Comes after the object's own graphics, so the scroll area's background is not cut by its own
  // clip; only its children are.
  if (auto* sr = go->getComponent<ScrollRect>(); sr && sr->clip && sr->enabled())
    if (auto* r = go->uiRect()) {
      Rect lr = r->localRect();
      Vec2 a = toScreen(c.eng, m, {lr.x, lr.y}), b = toScreen(c.eng, m, {lr.x + lr.w, lr.y + lr.h});
      // Screen y runs downwards, so the local bottom corner `a` can have the larger y. The minimum
      // and absolute difference give a proper rectangle whichever way the corners fall.
      ClipRect cr{int(std::floor(std::min(a.x, b.x))), int(std::floor(std::min(a.y, b.y))),
                  int(std::ceil(std::fabs(b.x - a.x))), int(std::ceil(std::fabs(b.y - a.y)))};
      clip = intersect(clip, cr);
    }
  // Children come after their parent and later siblings after earlier ones, so they are drawn on
  // top.
  for (GameObject* ch : go->transform().children())
    if (ch->activeSelf() && !ch->isDestroying()) walkCanvas(c, ch, m * ch->transform().localAffine(), alpha, clip);
}

// Follows the same parent-first order as walkCanvas, but also lists objects that draw nothing. A
// change to one walk's order needs the same change in the other.
void collectDrawOrder(GameObject* go, std::vector<GameObject*>& order) {
  if (!go->activeSelf() || go->isDestroying()) return;
  order.push_back(go);
  for (GameObject* ch : go->transform().children()) collectDrawOrder(ch, order);
}

// The root canvases in drawing order, into `list` (kept by the caller, so a frame allocates no
// list). Insertion keeps canvases of one order as they were made, as a stable sort would.
void sortedCanvases(const std::vector<Canvas*>& all, std::vector<Canvas*>& list) {
  list.clear();
  for (Canvas* cv : all) {
    // A canvas with a parent is not a root. Listing it here as well would draw it twice when a
    // root canvas above already walks over it.
    if (!cv->isActiveAndEnabled() || cv->gameObject()->transform().parentObject()) continue;
    auto at = std::upper_bound(list.begin(), list.end(), cv,
                               [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    list.insert(at, cv);
  }
}

}  // namespace

std::vector<GameObject*> Engine::uiDrawOrder() const {
  std::vector<GameObject*> order;
  uiDrawOrder(order);
  return order;
}

// Shares canvasScratch_ with buildDrawList. Both refill it before reading, so neither may rely on
// what the other left there.
void Engine::uiDrawOrder(std::vector<GameObject*>& order) const {
  order.clear();
  sortedCanvases(canvases_, canvasScratch_);
  for (Canvas* cv : canvasScratch_) collectDrawOrder(cv->gameObject(), order);
}

// Runs no layout of its own: it draws canvases where the last layoutCanvases put them, which
// beginFrame does as its final step.
void Engine::buildDrawList(DrawList& out) {
  out.clear();
  out.screenW = screenW_;
  out.screenH = screenH_;
  Camera* cam = mainCamera();
  out.clearColor = cam ? cam->backgroundColor : Color::black();
  Ctx c{out, *this};

  std::vector<SpriteRenderer*> list;
  list.reserve(sprites_.size());
  for (SpriteRenderer* s : sprites_)
    if (s->sprite && s->isActiveAndEnabled() && !s->gameObject()->isDestroying() && s->color.a > 0) list.push_back(s);
  std::vector<std::pair<float, SpriteRenderer*>> keyed;
  keyed.reserve(list.size());
  // Depth is read once per sprite here, so the sort does not work out world positions at each
  // comparison.
  for (SpriteRenderer* s : list) keyed.emplace_back(s->gameObject()->transform().position().z, s);
  // Stable, so sprites equal in layer, order and depth keep the order they registered in and do
  // not swap from frame to frame.
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) {
    if (a.second->sortingLayer != b.second->sortingLayer) return a.second->sortingLayer < b.second->sortingLayer;
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
    return a.first > b.first;  // farther (larger z) first
  });
  for (auto& [z, s] : keyed) {
    const Sprite& sp = *s->sprite;
    Vec2 size = s->size ? *s->size : Vec2{sp.worldWidth(), sp.worldHeight()};
    size = size * s->drawScale;
    // The pivot is a fraction of the size and lands on the object's position. Pivot (0.5, 0) with
    // size (2, 4) spans x -1..1 and y 0..4.
    Rect local{-sp.pivot.x * size.x, -sp.pivot.y * size.y, size.x, size.y};
    Affine m = s->gameObject()->transform().localToWorld();
    // Added to the translation of a copy, so the offset is in world units, unaffected by the
    // object's rotation or scale, and the transform itself does not move.
    m.tx += s->drawOffset.x;
    m.ty += s->drawOffset.y;
    // Flipping swaps the UV ends and leaves the quad alone, so an off-centre pivot does not shift
    // the sprite.
    float u0 = s->flipX ? 1.f : 0.f, u1 = s->flipX ? 0.f : 1.f;
    float v0 = s->flipY ? 1.f : 0.f, v1 = s->flipY ? 0.f : 1.f;
    std::optional<ClipRect> clip;
    if (s->clipWorld) {
      const Rect& w = *s->clipWorld;
      Vec2 a = worldToScreen({w.x, w.y, 0}), b = worldToScreen({w.x + w.w, w.y + w.h, 0});
      clip = ClipRect{int(std::floor(std::min(a.x, b.x))), int(std::floor(std::min(a.y, b.y))),
                      int(std::ceil(std::fabs(b.x - a.x))), int(std::ceil(std::fabs(b.y - a.y)))};
    }
    drawPart(c, m, &sp, local, u0, v0, u1, v1, s->color, clip, s->gameObject());
  }

  // Canvases are added after the world sprites, which places the interface over them.
  sortedCanvases(canvases_, canvasScratch_);
  for (Canvas* cv : canvasScratch_) {
    GameObject* go = cv->gameObject();
    c.mirrored = cv->mirrored();
    // Starts opaque and unclipped from the root's world map; the walk then multiplies in each
    // child's local map.
    walkCanvas(c, go, go->transform().localToWorld(), 1, std::nullopt);
  }
  // Added last, so whatever the focus draws lies over the canvases.
  focus_.draw(out);
}

}  // namespace tc
