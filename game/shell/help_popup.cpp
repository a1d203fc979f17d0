/*
 * Builds the tutorial pages and lays them out over the live scene: dark panes around a window on
 * the thing being taught, an arrow above it and a card of text kept clear of both.
 * registerHelpPrefabs() ties each page's path to buildHelpPage(), which creates the parts and
 * hands them to an R_HelpPopup. When the page starts, Layout() asks FindSpot() for the aim's place
 * in the world and positions the parts in page units; it runs again when the oven's window moves
 * on or Relayout() is called. The buttons lead on through the overlay, which holds the current
 * page and step.
 */
#include "help_popup.h"

#include <algorithm>
#include <cmath>

#include "configuration.h"
#include "help_overlay.h"
#include "item.h"
#include "item_grid.h"
#include "node.h"
#include "stage_loader.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "ui_build.h"

using namespace ui_build;

namespace {

constexpr tc::Vec2 kCardSize{660, 250};
constexpr tc::Color kMaskTint = tc::Color(0.06f, 0.03f, 0.16f, 0.7f);  // over the dim picture's black
constexpr float kWindowPadding = 10;                                   // reference units around what the window shows
constexpr float kArrowTravelWorld = 1;  // the arrow's bob, as the overlay's animation wants it
constexpr float kArrowSeconds = 1.5f;

int stage() { return StageLoader::instance ? StageLoader::instance->Stage : 0; }

// The board stays deaf to touches while this is on, so whatever sets it on a press needs a release
// that clears it. Without a configuration it does nothing.
void swallow(bool on) {
  if (Configuration* cfg = Configuration::instance.get()) cfg->touchIsSwallowed = on;
}

// Searches depth first and leaves out inactive branches, so an element of the same name in a
// hidden panel is not picked.
tc::GameObject* findNamed(tc::GameObject* root, std::string_view name) {
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (root->name == name) return root;
  for (tc::GameObject* child : root->transform().children())
    if (tc::GameObject* hit = findNamed(child, name)) return hit;
  return nullptr;
}

// A cell without a piece counts as type NONE, while the waffle, cage and tile tests look at the
// cell itself and can hold with no piece on it.
bool matches(HelpAim aim, const Node& n) {
  const Item* item = n.item.get();
  const ITEM_TYPE t = item ? item->type : ITEM_TYPE::NONE;
  const Waffle* waffle = n.waffle.get();
  const bool caged = n.cage && n.cage->type != LOCK_TYPE::NONE;
  switch (aim) {
    case HelpAim::BREAKER:
      return Item::IsBreaker(t);
    case HelpAim::BOMB:
      return Item::IsBombBreaker(t);
    case HelpAim::RAINBOW:
      return t == ITEM_TYPE::ITEM_COLORCONE;
    case HelpAim::WAFFLE:
      return waffle && waffle->type != WAFFLE_TYPE::NONE;
    case HelpAim::WAFFLE_2:
      // Compares the enum's number, so types numbered above 2 match as well.
      return waffle && static_cast<int>(waffle->type) >= 2;
    case HelpAim::CAGE:
      return caged;
    case HelpAim::CAGED_WAFFLE:
      return caged && waffle && waffle->type != WAFFLE_TYPE::NONE;
    case HelpAim::BREAKABLE:
      return Item::IsMarshmallow(t);
    case HelpAim::PASS_THROUGH:
      return n.tile && n.tile->type == TILE_TYPE::PASS_THROUGH;
    case HelpAim::MINE:
      return Item::IsChocolate(t);
    case HelpAim::COLLECTIBLE:
      return Item::IsCollectible(t);
    case HelpAim::LEGO:
      return Item::IsRockCandy(t);
    case HelpAim::ROCKET:
      return Item::IsGingerbread(t);
    case HelpAim::TOP_ROW:
      return n.i == 0 && item;
    case HelpAim::PLAIN:
      return Item::IsCookie(t) && !caged;
    default:
      return false;
  }
}

// World centre and half size of an interface element.
R_HelpPopup::Spot spotOf(const tc::GameObject& go, bool window) {
  // Stands in for an object without a UIRect: 100 units square, centred on its origin.
  tc::Rect r{-50, -50, 100, 100};
  if (const tc::UIRect* rect = go.uiRect()) r = rect->localRect();
  // Taking two opposite corners through the transform counts both position and scale; the absolute
  // values keep the half size positive under a mirrored scale.
  const tc::Vec3 a = go.transform().transformPoint({r.x, r.y, 0});
  const tc::Vec3 b = go.transform().transformPoint({r.x + r.w, r.y + r.h, 0});
  return {(a + b) * 0.5f, {std::abs(b.x - a.x) * 0.5f, std::abs(b.y - a.y) * 0.5f}, window, nullptr};
}

}  // namespace

// Returns the place in world units, or nullopt when the aim is not in the scene. nth counts from 0
// and matters only for aims looked up cell by cell; interface elements and GROUP ignore it, so
// they give the same spot for any nth.
std::optional<R_HelpPopup::Spot> R_HelpPopup::FindSpot(int nth) const {
  tc::Engine& e = const_cast<R_HelpPopup*>(this)->engine();
  switch (aim) {
    case HelpAim::NONE:
      return std::nullopt;
    case HelpAim::TARGETS:
      // The false means no window: the panel gets the arrow while the mask covers the whole
      // screen.
      if (tc::GameObject* panel = e.find("Canvas/UITarget")) return spotOf(*panel, false);
      return std::nullopt;
    case HelpAim::BEGIN_SLOT_1:
    case HelpAim::BEGIN_SLOT_2:
    case HelpAim::BEGIN_SLOT_3: {
      // Needs the three slot aims to be numbered in a row: the second then gives 1 + 1 = 2 and the
      // name Slot2.
      const int slot = 1 + static_cast<int>(aim) - static_cast<int>(HelpAim::BEGIN_SLOT_1);
      if (tc::GameObject* go = findNamed(e.find("Canvas"), "Slot" + std::to_string(slot))) return spotOf(*go, true);
      return std::nullopt;
    }
    default:
      break;
  }
  tc::GameObject* boardGo = e.find("Board");
  itemGrid* grid = boardGo ? boardGo->getComponent<itemGrid>() : nullptr;
  if (!grid) return std::nullopt;
  const Node* found = nullptr;
  if (aim == HelpAim::GROUP) {
    // The biggest group standing, at its first cell in board order.
    size_t best = 0;
    for (const auto& group : grid->GetMatches(FIND_DIRECTION::NONE, 2)) {
      // Of two groups equally large the first stays. An empty group is skipped here too, which
      // keeps the divisions below from dividing by zero.
      if (group.size() <= best) continue;
      // Its cell nearest the group's middle, so the arrow sits on the group, not its edge.
      float mi = 0, mj = 0;
      for (const Item* it : group)
        if (const Node* n = it->node.get()) mi += static_cast<float>(n->i), mj += static_cast<float>(n->j);
      mi /= static_cast<float>(group.size());
      mj /= static_cast<float>(group.size());
      const Node* nearest = nullptr;
      float bestD = 1e9f;
      for (const Item* it : group)
        if (const Node* n = it->node.get()) {
          // The mean position can fall between cells, so the nearest member is taken. For cells
          // (0,0), (1,0) and (1,1) the mean is about (0.67, 0.33), and (1,0) wins with a squared
          // distance of 0.22 against 0.56 for the others.
          const float d = (static_cast<float>(n->i) - mi) * (static_cast<float>(n->i) - mi) +
                          (static_cast<float>(n->j) - mj) * (static_cast<float>(n->j) - mj);
          if (d < bestD) bestD = d, nearest = n;
        }
      if (nearest) {
        // Raised only once a cell is found, so a group whose pieces have no node cannot shut out a
        // smaller one.
        best = group.size();
        found = nearest;
      }
    }
  } else if (aim == HelpAim::PLAIN) {
    // An armed booster's page points at a piece near the middle, clear of the panels.
    std::vector<const Node*> plain;
    for (const auto& ref : grid->nodes)
      if (const Node* n = ref.get(); n && matches(aim, *n)) plain.push_back(n);
    // The middle in cell indexes: 9 rows give 4, while 8 rows give 3.5, as far from row 3 as from
    // row 4.
    const float ci = static_cast<float>(grid->rows() - 1) / 2, cj = static_cast<float>(grid->columns() - 1) / 2;
    const auto dist = [&](const Node* n) {
      return std::abs(static_cast<float>(n->i) - ci) + std::abs(static_cast<float>(n->j) - cj);
    };
    // Being stable, the sort leaves cells at equal distance in board order, so an unchanged board
    // gives the same piece at each layout.
    std::stable_sort(plain.begin(), plain.end(), [&](const Node* a, const Node* b) { return dist(a) < dist(b); });
    if (nth < static_cast<int>(plain.size())) found = plain[static_cast<size_t>(nth)];
  } else {
    // Counts matching cells only, so nth = 1 stops at the second match.
    int seen = 0;
    for (const auto& ref : grid->nodes)
      if (const Node* n = ref.get(); n && matches(aim, *n) && seen++ == nth) {
        found = n;
        break;
      }
  }
  if (!found) return std::nullopt;
  const tc::Vec3 centre = grid->transform().transformPoint(grid->NodeLocalPosition(found->i, found->j));
  // 0.48 is half a cell's width of 0.96, so this point is the cell's corner. Its distance from the
  // centre, once transformed, is the half size at the board's present scale.
  const tc::Vec3 edge =
      grid->transform().transformPoint(grid->NodeLocalPosition(found->i, found->j) + tc::Vec3{0.48f, 0.48f, 0});
  Spot spot{centre, {std::abs(edge.x - centre.x), std::abs(edge.y - centre.y)}, true, nullptr};
  if (const Item* item = found->item.get())
    if (auto* sr = item->gameObject()->getComponent<tc::SpriteRenderer>()) spot.piece = sr->sprite;
  return spot;
}

// Layout() has to come first: AnimateArrow() starts the bob from wherever the arrow stands, and
// skips an arrow that Layout() has hidden.
void R_HelpPopup::start() {
  Layout();
  if (tutorial::arrowAnimates(stage())) {
    AnimateArrow(arrow.get());
    // The oven page points at both pieces of the swap; its second arrow bobs the same way.
    if (twoArrows && arrow)
      if (tc::GameObject* parent = arrow->transform().parentObject()) {
        const auto& siblings = parent->transform().children();
        auto it = std::find(siblings.begin(), siblings.end(), arrow.get());
        if (it != siblings.end() && ++it != siblings.end()) AnimateArrow(*it);
      }
  }
}

// Moves down one world unit from the present position. Layout() leaves just that much room above
// the spot, so the tip comes down to its edge without covering it.
void R_HelpPopup::AnimateArrow(tc::GameObject* go) {
  if (!go || !go->activeSelf()) return;
  const tc::Vec3 from = go->transform().position();
  engine()
      .tweens()
      .moveTo(go, from - tc::Vec3{0, kArrowTravelWorld, 0})
      .time(kArrowSeconds)
      .ease(tc::Ease::Linear)
      .loop(tc::LoopType::Loop);
}

// Works everything out afresh from the scene, in page units with the origin at the screen's
// middle, so it can be repeated whenever the board or the window's spot has changed.
void R_HelpPopup::Layout() {
  tc::GameObject* page = gameObject();
  // Holds only when no parent carries a canvas; otherwise the nearest canvas gives the size.
  tc::Vec2 screen{720, 1280};
  for (tc::GameObject* g = page->transform().parentObject(); g; g = g->transform().parentObject())
    if (auto* canvas = g->getComponent<tc::Canvas>()) {
      screen = canvas->size();
      break;
    }
  if (auto* r = page->getComponent<tc::UIRect>()) r->size = screen;
  const tc::Transform& t = page->transform();
  const auto local = [&](tc::Vec3 world) { return t.inverseTransformPoint(world); };

  // A spot's centre and half size in the page's own units; no spot: off the screen, no size.
  const auto inPage = [&](const std::optional<Spot>& at, tc::Vec2& centre, tc::Vec2& half) {
    centre = {0, -screen.y};
    half = {0, 0};
    if (!at) return;
    // The corner is converted along with the centre, so the half size follows the scale between
    // world and page. The padding is added afterwards, in page units.
    const tc::Vec3 lc = local(at->centre);
    const tc::Vec3 corner = local(at->centre + tc::Vec3{at->half.x, at->half.y, 0});
    centre = {lc.x, lc.y};
    half = {std::abs(corner.x - lc.x) + kWindowPadding, std::abs(corner.y - lc.y) + kWindowPadding};
  };
  // The spot the arrow and the card go by, and the one the window opens on: the same but on
  // a page of two taps, whose window moves on to the second spot once the first is taken.
  const std::optional<Spot> spot = FindSpot();
  const std::optional<Spot> target = windowSpot_ == 0 ? spot : FindSpot(windowSpot_);
  tc::Vec2 c, h, wc, wh;
  inPage(spot, c, h);
  inPage(target, wc, wh);
  const bool window = target && target->window;
  // A group page shows on its card the very piece that stands on the board, since the colour
  // differs from board to board.
  if (spot && spot->piece && aim == HelpAim::GROUP)
    if (tc::GameObject* pic = page->transform().find("Card/Picture"))
      if (auto* img = pic->getComponent<tc::Image>()) img->sprite = spot->piece;
  const tc::Vec2 hole = window ? wh : tc::Vec2{0, 0};
  const float left = -screen.x / 2, right = screen.x / 2, bottom = -screen.y / 2, top = screen.y / 2;
  // Clamping keeps a window that runs off the screen from giving panes a negative size. On a
  // screen 720 wide, a centre of -340 with a half width of 50 gives edges at -360 and -290, and
  // the left pane shrinks to nothing.
  const float hx0 = std::clamp(wc.x - hole.x, left, right), hx1 = std::clamp(wc.x + hole.x, left, right);
  const float hy0 = std::clamp(wc.y - hole.y, bottom, top), hy1 = std::clamp(wc.y + hole.y, bottom, top);
  const auto place = [](tc::UIRect* r, float x0, float y0, float x1, float y1) {
    if (!r) return;
    r->size = {std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    r->transform().setLocalPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
  };
  if (window) {
    // The top and bottom panes span the full width and the side ones only the window's height. The
    // panes are see-through, so an overlap would show as a darker strip.
    place(maskParts[0].get(), left, hy1, right, top);
    place(maskParts[1].get(), left, bottom, right, hy0);
    place(maskParts[2].get(), left, hy0, hx0, hy1);
    place(maskParts[3].get(), hx1, hy0, right, hy1);
  } else {
    // With no window one pane covers the screen and the other three shrink to zero, so they take
    // no touches.
    place(maskParts[0].get(), left, bottom, right, top);
    for (int k = 1; k < 4; ++k) place(maskParts[k].get(), 0, 0, 0, 0);
  }
  if (tc::GameObject* f = frame.get()) {
    f->setActive(window);
    if (auto* r = f->getComponent<tc::UIRect>()) r->size = {hole.x * 2 + 18, hole.y * 2 + 18};
    f->transform().setLocalPosition({wc.x, wc.y, 0});
  }

  // The arrow ends its bob just above the spot, pointing down at it.
  const float unitsPerWorld = std::abs(local(tc::Vec3{0, 1, 0}).y - local(tc::Vec3{0, 0, 0}).y);
  float arrowTop = c.y;
  if (tc::GameObject* a = arrow.get()) {
    a->setActive(spot.has_value());
    const float arrowH = a->uiRect() ? a->uiRect()->size.y : 100;
    // Adds half the spot, half the arrow and the bob's travel. With c.y = 0, h.y = 60, an arrow
    // 112 tall and 100 page units to a world unit, y is 216; the tip starts at 160 and comes down
    // to 60, the spot's edge.
    const float y = c.y + h.y + arrowH / 2 + kArrowTravelWorld * unitsPerWorld;
    a->transform().setLocalPosition({c.x, y, 0});
    arrowTop = y + arrowH / 2;
    if (twoArrows) {
      const auto& siblings = a->transform().parentObject()->transform().children();
      auto it = std::find(siblings.begin(), siblings.end(), a);
      if (it != siblings.end() && ++it != siblings.end()) {
        tc::GameObject* second = *it;
        const std::optional<Spot> other = FindSpot(1);
        // The second arrow needs both pieces of the swap; with one missing it stays hidden.
        second->setActive(spot && other);
        if (other) {
          const tc::Vec3 oc = local(other->centre);
          second->transform().setLocalPosition({oc.x, oc.y + h.y + arrowH / 2 + kArrowTravelWorld * unitsPerWorld, 0});
        }
      }
    }
  }

  // The card goes on the half of the screen away from the spot, so it never hides it.
  if (tc::GameObject* cardGo = card.get()) {
    // On a screen 1280 high these are -491 and 491, so the upper card covers 366 to 616.
    const float lowY = bottom + kCardSize.y / 2 + 24, highY = top - kCardSize.y / 2 - 24;
    float y = (spot && c.y > 0) ? lowY : highY;
    if (!spot) y = lowY;
    // The arrow counts as part of the spot. If the chosen place would cover either, the card goes
    // to the other end, which is not tested again.
    const float spotLow = c.y - h.y, spotHigh = std::max(c.y + h.y, arrowTop);
    const bool overlaps = spot && y - kCardSize.y / 2 < spotHigh && y + kCardSize.y / 2 > spotLow;
    if (overlaps) y = (y == lowY) ? highY : lowY;
    float x = 0;
    // A landscape screen has room beside the spot: the card goes to the side away from it.
    if (screen.x > screen.y) {
      // At a width of 1280 the margin is 370, so a spot on the left puts the card at x = 270. The
      // height found above is dropped for the middle.
      const float margin = kCardSize.x / 2 + 40;
      x = (spot && c.x < 0) ? right - margin : left + margin;
      y = 0;
    }
    cardGo->transform().setLocalPosition({x, y, 0});
  }
}

void R_HelpPopup::update() {
  if (!twoArrows) return;
  // The oven's first piece chosen: the window moves on to the second; unchosen, it comes back.
  tc::GameObject* boardGo = engine().find("Board");
  // A missing board counts as no piece chosen, which puts the window back on the first spot.
  const itemGrid* grid = boardGo ? boardGo->getComponent<itemGrid>() : nullptr;
  const int wanted = grid && grid->rules().ovenTouchItem() ? 1 : 0;
  // Layout() searches the whole board, so it runs only when the choice changes. It reads
  // windowSpot_, which therefore has to be set before the call.
  if (wanted == windowSpot_) return;
  windowSpot_ = wanted;
  Layout();
}

void R_HelpPopup::Relayout() { Layout(); }

void R_HelpPopup::NextDown() { swallow(true); }
void R_HelpPopup::SkipDown() { swallow(true); }
void R_HelpPopup::MaskDown() { swallow(true); }
void R_HelpPopup::MaskUp() { swallow(false); }

void R_HelpPopup::NextUp() {
  swallow(false);
  // OpenPage() belongs to the shell's overlay and not to its base class, hence the cast. Without
  // that overlay the page stays as it is.
  auto* help = dynamic_cast<shell::R_Help*>(R_Help::instance.get());
  if (!help) return;
  const int level = stage();
  if (const std::optional<int> next = tutorial::nextButtonStep(level, help->step)) {
    // The new page goes beside this one under the same parent. OpenPage() also makes it the
    // overlay's current page and step, so later calls such as Hide() act on it and not on the page
    // being put away.
    help->OpenPage(level, *next, false, gameObject()->transform().parentObject());
    gameObject()->setActive(false);
    return;
  }
  // A page with nothing after it is read and put away; the tutorial stays on for the pages
  // that the next passes bring.
  gameObject()->setActive(false);
}

// Ends the whole tutorial rather than this page: SelfDisactive() lets a waiting board start its
// hint search and switches the overlay off.
void R_HelpPopup::SkipUp() {
  swallow(false);
  if (R_Help* help = R_Help::instance.get()) {
    help->step = 0;
    help->SelfDisactive();
  }
}

// Positions and sizes of zero are filled in by Layout() once the page starts. The names are part
// of the contract: Layout() looks up Card/Picture, while the back key and helpPageButtonOnScreen()
// look up Card/next.
void buildHelpPage(tc::GameObject& root, const HelpPage& page) {
  auto* rect = root.addComponent<tc::UIRect>();
  rect->size = {720, 1280};
  auto* popup = root.addComponent<R_HelpPopup>();
  popup->aim = page.aim;
  popup->twoArrows = page.twoArrows;

  // The mask: four dark panes around the window, each swallowing the touches it takes.
  tc::GameObject* mask = node(root, "Mask", {0, 0}, {10, 10});
  const char* names[4] = {"MaskTop", "MaskBottom", "MaskLeft", "MaskRight"};
  for (int k = 0; k < 4; ++k) {
    tc::Image* pane = picture(*mask, names[k], "", {0, 0}, {0, 0});
    // The see-through part goes in the image colour: a plain picture's own alpha is not
    // blended by every renderer.
    pane->sprite = tc::Sprite::whole(tc::Texture::solid({kMaskTint.r, kMaskTint.g, kMaskTint.b, 1}), names[k]);
    pane->color = {1, 1, 1, kMaskTint.a};
    auto* b = pane->gameObject()->addComponent<tc::Button>();
    // Keeps a pressed pane at full size; shrinking would open gaps in the mask.
    b->pressedScale = 1;
    b->onPressed.push_back([popup] { popup->MaskDown(); });
    b->onReleased.push_back([popup] { popup->MaskUp(); });
    popup->maskParts[k] = pane->gameObject()->getComponent<tc::UIRect>();
  }
  tc::Image* ring = sliced(root, "Window", "UI/Help/window", {0, 0}, {100, 100}, 30);
  // The ring lies across the window, so it must let touches through to what is being taught.
  ring->raycastTarget = false;
  popup->frame = ring->gameObject();

  tc::Image* cardImg = sliced(root, "Card", "UI/panel", {0, 0}, kCardSize, 48);
  tc::GameObject& c = *cardImg->gameObject();
  popup->card = &c;
  tc::Image* disc = picture(c, "PictureBack", "UI/Help/disc", {-225, 8}, {176, 176});
  disc->raycastTarget = false;
  tc::Image* pic = picture(c, "Picture", page.picture, {-225, 8}, {130, 130});
  pic->preserveAspect = true;
  pic->raycastTarget = false;
  tc::Text* text = label(c, "Text", page.text, {92, 40}, {456, 150}, 28, kInk, true);
  text->raycastTarget = false;

  // The same lookup NextUp() makes, so the label says Next just when the button has a page to
  // open.
  const bool leadsOn = tutorial::nextButtonStep(page.level, page.step).has_value();
  tc::Button* skip = button(c, "skip", "Skip", {-10, -72}, {170, 72}, "UI/button_blue", 34);
  skip->onPressed.push_back([popup] { popup->SkipDown(); });
  skip->addListener([popup] { popup->SkipUp(); });
  tc::Button* next = button(c, "next", leadsOn ? "Next" : "Got it", {185, -72}, {190, 72}, "UI/button_green", 34);
  next->onPressed.push_back([popup] { popup->NextDown(); });
  next->addListener([popup] { popup->NextUp(); });
  // A press that slides off a button is no click; the board must not stay deaf after it.
  for (tc::Button* b : {skip, next}) b->onReleased.push_back([] { swallow(false); });

  tc::Image* arrowImg = picture(root, "Arrow", "UI/Help/arrow", {0, 0}, {92, 112});
  arrowImg->raycastTarget = false;
  popup->arrow = arrowImg->gameObject();
  // Has to be created straight after Arrow, because start() and Layout() find it as the next
  // sibling.
  if (page.twoArrows) {
    tc::Image* second = picture(root, "Arrow2", "UI/Help/arrow", {0, 0}, {92, 112});
    second->raycastTarget = false;
  }
}

// The builders run later, when a page is instantiated, and hold references to the entries of
// tutorial::pages(). That list must therefore outlive the registrations and must not be rebuilt.
void registerHelpPrefabs(tc::Engine& engine) {
  for (const HelpPage& page : tutorial::pages())
    engine.resources().registerPrefab(tutorial::resourcePath(page.level, page.step, page.begin),
                                      [&page](tc::GameObject& root) { buildHelpPage(root, page); });
}

// Gives nullopt unless a page is on show and not being destroyed. The button is found by its
// object name, so one labelled Got it counts as well.
std::optional<tc::Vec2> helpPageButtonOnScreen(tc::Engine& engine) {
  R_Help* help = R_Help::instance.get();
  tc::GameObject* page = help ? help->current.get() : nullptr;
  if (!page || !page->activeInHierarchy() || page->isDestroying()) return std::nullopt;
  tc::GameObject* next = page->transform().find("Card/next");
  if (!next || !next->activeInHierarchy()) return std::nullopt;
  return engine.worldToScreen(next->transform().position());
}
