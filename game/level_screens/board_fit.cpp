#include "board_fit.h"

#include <algorithm>
#include <cmath>

#include "item_grid.h"
#include "shape_layout.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/ui.h"

namespace {
// The border rails stand this far (world units) outside the outer cells.
constexpr float kRailMargin = 0.24f;
// Room kept free between the board and the screens around it, in screen pixels per pixel of
// the screen's width.
constexpr float kGapOfWidth = 0.025f;
// A small board stops growing once a cell is this share of the screen's width: five cells
// across would otherwise be fist-sized.
constexpr float kMaxCellOfWidth = 0.135f;

tc::Rect screenRect(tc::Engine& e, tc::GameObject& go) { return shape_layout::screenRect(e, go); }

// The board with its rails in world units, where it stands at rest (the shuffle slides the
// board's object sideways for a moment; the fit must not follow it).
tc::Rect boardWorld(itemGrid& g) {
  const float half = itemGrid::NodeSize() * 0.5f + kRailMargin;
  const tc::Vec3 first = g.NodeLocalPosition(0, 0);
  const tc::Vec3 last = g.NodeLocalPosition(std::max(g.rows() - 1, 0), std::max(g.columns() - 1, 0));
  return {first.x - half, last.y - half, last.x - first.x + 2 * half, first.y - last.y + 2 * half};
}
}  // namespace

// The width of the portrait screen this one stands for: the screen's, or on a landscape screen
// the width its height would have in portrait.
static float portraitWidth(const tc::Engine& e) {
  const auto w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  return std::min(w, h * 9 / 16);
}

tc::Rect BoardFit::Room() const {
  tc::Engine& e = engine();
  const auto w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  if (tc::GameObject* s = beside.get(); s && w > h) {
    const tc::Rect r = screenRect(e, *s);
    const float left = r.x + r.w, gap = portraitWidth(e) * kGapOfWidth;
    return {left + gap, gap, std::max(w - left - 2 * gap, 1.f), std::max(h - 2 * gap, 1.f)};
  }
  float top = 0, bottom = h;
  if (tc::GameObject* a = above.get()) {
    const tc::Rect r = screenRect(e, *a);
    top = r.y + r.h;
  }
  if (tc::GameObject* b = below.get()) bottom = screenRect(e, *b).y;
  const float gap = w * kGapOfWidth;
  return {gap, top + gap, std::max(w - 2 * gap, 1.f), std::max(bottom - top - 2 * gap, 1.f)};
}

tc::Rect BoardFit::BoardOnScreen() const {
  itemGrid* g = board.get();
  if (!g) return {};
  const tc::Rect bw = boardWorld(*g);
  const tc::Vec2 a = engine().worldToScreen({bw.x, bw.y + bw.h, 0});
  const tc::Vec2 b = engine().worldToScreen({bw.x + bw.w, bw.y, 0});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void BoardFit::Fit() {
  tc::Engine& e = engine();
  itemGrid* g = board.get();
  tc::Camera* cam = e.mainCamera();
  if (!g || !cam || e.screenWidth() <= 0 || e.screenHeight() <= 0 || g->rows() <= 0 || g->columns() <= 0) return;
  // Anchored screens take their places at the canvas's layout; the room is measured after it.
  layoutCanvas();
  const tc::Rect room = Room();
  if (room.w < 2 || room.h < 2) return;
  const tc::Rect bw = boardWorld(*g);
  const auto w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  // A landscape screen lets a small board grow a little more than a phone's width would.
  const float capWidth = w > h ? portraitWidth(e) * 1.6f : w;
  const float ppu = std::min({room.w / bw.w, room.h / bw.h, capWidth * kMaxCellOfWidth / itemGrid::NodeSize()});
  if (ppu <= 0) return;
  cam->orthographicSize = h / (2 * ppu);
  const tc::Vec3 at = cam->transform().position();
  const float roomCx = room.x + room.w / 2, roomCy = room.y + room.h / 2;
  const float boardCx = bw.x + bw.w / 2, boardCy = bw.y + bw.h / 2;
  cam->transform().setPosition({boardCx - (roomCx - w / 2) / ppu, boardCy - (h / 2 - roomCy) / ppu, at.z});
  // The interface hangs in front of the camera: put it back before anything reads it.
  layoutCanvas();
  fittedW_ = e.screenWidth();
  fittedH_ = e.screenHeight();
}

void BoardFit::layoutCanvas() {
  for (tc::GameObject* c = above.get(); c; c = c->transform().parentObject())
    if (auto* canvas = c->getComponent<tc::Canvas>()) canvas->layout();
}

void BoardFit::lateUpdate() {
  if (engine().screenWidth() != fittedW_ || engine().screenHeight() != fittedH_) Fit();
}
