#include "layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "tc/draw_list.h"
#include "tc/ui.h"

namespace layout {
namespace {

// Half a pixel: rounding where the window places a picture or a line.
constexpr float kSlack = 0.5f;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 - x0 <= kSlack || y1 - y0 <= kSlack; }
  bool inside(const Box& o) const {
    return x0 >= o.x0 - kSlack && y0 >= o.y0 - kSlack && x1 <= o.x1 + kSlack && y1 <= o.y1 + kSlack;
  }
  bool overlaps(const Box& o) const {
    return x0 < o.x1 - kSlack && o.x0 < x1 - kSlack && y0 < o.y1 - kSlack && o.y0 < y1 - kSlack;
  }
  // Overlapping by more than `depth` pixels on both axes.
  bool overlapsBy(const Box& o, float depth) const {
    return std::min(x1, o.x1) - std::max(x0, o.x0) > depth && std::min(y1, o.y1) - std::max(y0, o.y0) > depth;
  }
  Box clippedTo(const Box& c) const {
    return {std::max(x0, c.x0), std::max(y0, c.y0), std::min(x1, c.x1), std::min(y1, c.y1)};
  }
  bool contains(tc::Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

std::string str(const Box& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f,%.0f)-(%.0f,%.0f)", b.x0, b.y0, b.x1, b.y1);
  return buf;
}

std::string pathOf(const tc::GameObject* go) {
  std::string path;
  for (const tc::GameObject* g = go; g; g = g->transform().parentObject())
    path = path.empty() ? g->name : g->name + "/" + path;
  return path;
}

bool related(const tc::GameObject* a, const tc::GameObject* b) {
  return a == b || a->transform().isChildOf(b) || b->transform().isChildOf(a);
}

const tc::ScrollRect* scrollAbove(const tc::GameObject* go) {
  for (const tc::GameObject* g = go->transform().parentObject(); g; g = g->transform().parentObject())
    if (auto* s = g->getComponent<tc::ScrollRect>(); s && s->isActiveAndEnabled()) return s;
  return nullptr;
}

// A scroll list's items pass under the bars and buttons fixed above the list as it scrolls:
// that is how a list works, so an item and an element outside its list are never compared.
bool passesUnder(const tc::GameObject* a, const tc::GameObject* b) { return scrollAbove(a) != scrollAbove(b); }

// What one element puts on screen this frame, as the drawing has it.
struct Drawn {
  const tc::GameObject* go = nullptr;
  Box box;                  // the part left after clipping
  Box full;                 // before clipping
  std::optional<Box> clip;  // the scroll view it is drawn through
  bool text = false;
  size_t order = 0;
};

}  // namespace

std::vector<Problem> check(tc::Engine& engine) {
  std::vector<Problem> problems;
  auto report = [&](const tc::GameObject* go, std::string why) { problems.push_back({pathOf(go), std::move(why)}); };

  tc::DrawList list;
  engine.buildDrawList(list);
  const Box screen{0, 0, static_cast<float>(engine.screenWidth()), static_cast<float>(engine.screenHeight())};

  // Every interface element's drawn rectangle, in drawing order (world sprites, the board's
  // pieces, are not the interface's and are left out).
  std::map<const tc::GameObject*, size_t> index;
  std::vector<Drawn> drawn;
  for (const tc::DrawCommand& c : list.commands) {
    if (!c.source || !c.source->uiRect()) continue;
    Box b;
    if (c.kind == tc::DrawCommand::Kind::Text) {
      b = {c.inkMin.x, c.inkMin.y, c.inkMax.x, c.inkMax.y};
    } else {
      if (c.vertices.empty()) continue;
      b = {1e9f, 1e9f, -1e9f, -1e9f};
      for (const tc::Vertex& v : c.vertices) {
        b.x0 = std::min(b.x0, v.pos.x);
        b.y0 = std::min(b.y0, v.pos.y);
        b.x1 = std::max(b.x1, v.pos.x);
        b.y1 = std::max(b.y1, v.pos.y);
      }
    }
    auto [it, fresh] = index.emplace(c.source, drawn.size());
    if (fresh) {
      Drawn d;
      d.go = c.source;
      d.full = b;
      d.text = c.kind == tc::DrawCommand::Kind::Text;
      d.order = drawn.size();
      if (c.clip)
        d.clip = Box{static_cast<float>(c.clip->x), static_cast<float>(c.clip->y),
                     static_cast<float>(c.clip->x + c.clip->w), static_cast<float>(c.clip->y + c.clip->h)};
      drawn.push_back(d);
    } else {  // a sliced picture is nine quads: one element
      Box& f = drawn[it->second].full;
      f = {std::min(f.x0, b.x0), std::min(f.y0, b.y0), std::max(f.x1, b.x1), std::max(f.y1, b.y1)};
    }
  }
  for (Drawn& d : drawn) d.box = d.clip ? d.full.clippedTo(*d.clip) : d.full;

  // What is in play: everything drawn after the last layer that covers the whole screen and
  // takes the pointer (a popup's dimming, a full-screen card). A scene's own background is such
  // a layer too, drawn first, so on a bare screen everything is in play.
  // A tutorial's mask is such a layer too: panes side by side around the hole it shows the
  // board through, together covering (nearly) the whole screen.
  size_t first = 0;
  std::map<const tc::GameObject*, std::pair<float, size_t>> panes;  // parent: area covered, last pane
  const float screenArea = screen.x1 * screen.y1;
  for (const Drawn& d : drawn) {
    auto* g = d.go->getComponent<tc::Graphic>();
    if (d.text || !g || !g->raycastTarget || scrollAbove(d.go)) continue;
    if (screen.inside(d.full)) first = d.order + 1;
    const Box on = d.full.clippedTo(screen);
    const bool atEdge =
        on.x0 <= screen.x0 + 1 || on.y0 <= screen.y0 + 1 || on.x1 >= screen.x1 - 1 || on.y1 >= screen.y1 - 1;
    if (on.empty() || !atEdge) continue;
    auto& [area, last] = panes[d.go->transform().parentObject()];
    area += (on.x1 - on.x0) * (on.y1 - on.y0);
    last = d.order;
    if (area >= 0.85f * screenArea && area < 1.05f * screenArea) first = std::max(first, last + 1);
  }
  if (std::getenv("TC_LAYOUT_DEBUG") && first > 0)
    std::fprintf(stderr, "layer: %s\n", pathOf(drawn[first - 1].go).c_str());

  for (size_t i = first; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    if (d.box.empty()) continue;  // clipped away by its scroll view: not on screen at all

    // Off the screen. Exceptions: backdrops and bars that span the screen's whole width or
    // height bleed past its edges on purpose, and a scroll list goes on past the screen's edge
    // (the player scrolls the rest in).
    const bool scrolled = scrollAbove(d.go) != nullptr;
    const bool spansScreen =
        (d.full.x0 <= screen.x0 && d.full.x1 >= screen.x1) || (d.full.y0 <= screen.y0 && d.full.y1 >= screen.y1);
    if (!spansScreen && !scrolled && !d.box.inside(screen))
      report(d.go, "lies outside the screen: drawn at " + str(d.box) + ", screen " + str(screen));

    if (!d.text) continue;
    auto* text = d.go->getComponent<tc::Text>();
    const tc::TextPlacement p = text->placement();
    const Box box{p.boxMin.x, p.boxMin.y, p.boxMax.x, p.boxMax.y};
    if (!p.fit.fits)
      report(d.go, "\"" + text->text + "\" does not fit its box " + str(box) + " even at " + std::to_string(p.fit.px) +
                       " px: it needs " + std::to_string(p.fit.w) + " x " + std::to_string(p.fit.h));
    else if (!d.full.inside(box))
      report(d.go, "\"" + text->text + "\" overflows its box: ink " + str(d.full) + ", box " + str(box));
    const size_t meant = 1 + static_cast<size_t>(std::count(text->text.begin(), text->text.end(), '\n'));
    if (p.fit.lines.size() > meant && !text->wrap)
      report(d.go, "\"" + text->text + "\" is " + std::to_string(meant) + " line(s) but shows " +
                       std::to_string(p.fit.lines.size()));

    // Spilling out of the picture it is written on (its banner, pill or button). A caption
    // whose middle lies outside its parent's picture (the "Daily" under a round button) is
    // written beside it, not on it.
    const tc::Vec2 middle{(d.full.x0 + d.full.x1) / 2, (d.full.y0 + d.full.y1) / 2};
    for (const tc::GameObject* g = d.go; g; g = g->transform().parentObject()) {
      auto f = index.find(g);
      if (f == index.end() || drawn[f->second].text) continue;
      if (drawn[f->second].full.contains(middle) && !d.full.inside(drawn[f->second].full))
        report(d.go, "\"" + text->text + "\" spills out of " + pathOf(g) + ": ink " + str(d.full) + ", picture " +
                         str(drawn[f->second].full));
      break;
    }

    // Touching its neighbours: another label, or a picture it is not written on (an icon, a
    // "+"). The last picture drawn before it that holds the whole label is what it sits on (a
    // banner, a pill), and what lies under that one is hidden by it. A line's box holds the
    // font's leading above and below the letters, and a picture's its transparent rim, so
    // boxes meeting by a tenth of the line's height are not yet letters touching.
    const float depth = std::max(1.5f, 0.1f * static_cast<float>(p.fit.px));
    size_t backdrop = first;
    for (size_t k = first; k < i; ++k)
      if (!drawn[k].text && d.full.inside(drawn[k].full)) backdrop = k;
    for (size_t k = backdrop; k < drawn.size(); ++k) {
      const Drawn& o = drawn[k];
      if (k == i || related(d.go, o.go) || passesUnder(d.go, o.go) || o.box.empty() || !d.full.overlapsBy(o.box, depth))
        continue;
      if (o.text) {
        // Line boxes hold the leading above and below the letters: only a third of a line
        // of overlap is letters on letters.
        const auto* other = o.go->getComponent<tc::Text>();
        const float lines = 0.3f * static_cast<float>(std::min(p.fit.px, other->placement().fit.px));
        if (k > i && d.full.overlapsBy(o.box, std::max(depth, lines)))
          report(d.go, "\"" + text->text + "\" overlaps the text " + pathOf(o.go) + ": " + str(d.full) + " and " +
                           str(o.box));
        continue;
      }
      if (d.full.inside(o.full)) continue;
      if (o.full.inside(d.full) && o.order < d.order) continue;  // a small backdrop drawn under it
      report(d.go,
             "\"" + text->text + "\" touches " + pathOf(o.go) + ": ink " + str(d.full) + ", picture " + str(o.box));
    }
  }

  // Buttons: each one in play must take a tap at its centre, and no two may overlap.
  std::vector<const tc::Button*> buttons;
  for (size_t i = first; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    auto* b = d.go->getComponent<tc::Button>();
    if (!b || !b->isActiveAndEnabled() || d.box.empty()) continue;
    buttons.push_back(b);
    const tc::Vec2 centre{(d.full.x0 + d.full.x1) / 2, (d.full.y0 + d.full.y1) / 2};
    if (!d.box.contains(centre)) continue;  // half scrolled out of its list: the player scrolls it in
    const tc::GameObject* hit = engine.events().raycast(centre);
    if (!hit || related(hit, d.go)) continue;
    if (passesUnder(d.go, hit)) continue;
    report(d.go, "lies under " + pathOf(hit) + ": its centre (" + std::to_string(int(centre.x)) + "," +
                     std::to_string(int(centre.y)) + ") of " + str(d.full) + " takes no tap");
  }
  for (size_t a = 0; a < buttons.size(); ++a)
    for (size_t b = a + 1; b < buttons.size(); ++b) {
      const Drawn& da = drawn[index[buttons[a]->gameObject()]];
      const Drawn& db = drawn[index[buttons[b]->gameObject()]];
      if (related(da.go, db.go) || passesUnder(da.go, db.go) || !da.box.overlaps(db.box)) continue;
      report(db.go, "overlaps the button " + pathOf(da.go) + ": " + str(db.box) + " and " + str(da.box));
    }
  return problems;
}

std::string describe(const std::vector<Problem>& problems) {
  std::string out;
  for (const Problem& p : problems) out += "  " + p.element + ": " + p.message + "\n";
  return out;
}

}  // namespace layout
