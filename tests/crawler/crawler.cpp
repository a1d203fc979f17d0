#include "crawler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "board_state.h"
#include "help_popup.h"
#include "popup.h"
#include "tc/components.h"
#include "tc/text_field.h"
#include "tc/tween.h"
#include "tc/ui.h"

namespace crawler {

namespace {

// The same draws in every run, so a problem found comes back the same way.
constexpr uint64_t kSeed = 11;

// --- what a screen shows and keeps, as name → value

using Print = std::map<std::string, std::string>;

std::string spriteName(const tc::Image& img) {
  if (!img.sprite) return "(plain)";
  if (!img.sprite->name.empty()) return img.sprite->name;
  std::ostringstream s;
  s << img.sprite.get();
  return s.str();
}

void add(Print& p, const std::string& key, const std::string& value) {
  // Two things under one path keep both, in order.
  std::string k = key;
  for (int n = 2; p.count(k); ++n) k = key + "#" + std::to_string(n);
  p[k] = value;
}

Print fingerprint(Game& g) {
  Print p;
  tc::Engine& e = g.engine();
  p["scene"] = e.activeSceneName();
  p["quit"] = e.quitRequested() ? "yes" : "no";
  const json ui = g.ask(R"({"cmd":"ui"})");
  p["popups"] = ui["popups"].dump();
  for (const json& b : ui["buttons"])
    add(p, "button " + b["path"].get<std::string>(),
        b["text"].get<std::string>() + (b["interactable"] == true ? "" : " (not pressable)"));
  for (const json& t : ui["texts"]) add(p, "text " + t["path"].get<std::string>(), t["text"].get<std::string>());
  for (tc::GameObject* go : e.uiDrawOrder())
    if (auto* img = go->getComponent<tc::Image>(); img && img->isActiveAndEnabled() && !go->isDestroying())
      add(p, "picture " + objectPath(*go), spriteName(*img));
  const json settings = g.ask(R"({"cmd":"settings"})");
  for (const auto& [k, v] : settings["settings"].items()) p["setting " + k] = v.dump();
  if (json player = g.ask(R"({"cmd":"player"})"); player["ok"] == true) p["player data"] = player["player"].dump();
  if (json state = g.ask(R"({"cmd":"state"})"); state["ok"] == true) {
    state["state"].erase("popups");
    p["board"] = state["state"].dump();
  }
  p["addresses opened"] = std::to_string(g.opened().size());
  tc::TextField* field = tc::TextField::focusedField();
  p["text focus"] = field && &field->engine() == &e ? objectPath(*field->gameObject()) : "";
  // Where scrolled lists and the map's strip stand (at rest: nothing drags them).
  for (tc::ScrollRect* sr : e.findObjectsOfType<tc::ScrollRect>())
    if (sr->content) {
      const tc::Vec3 at = sr->content->transform().localPosition();
      p["scroll " + objectPath(*sr->gameObject())] = std::to_string(static_cast<int>(std::lround(at.x))) + "," +
                                                     std::to_string(static_cast<int>(std::lround(at.y)));
    }
  return p;
}

// What changed from `before` to `after`, leaving out what changes by itself.
std::vector<std::string> changes(const Print& before, const Print& after, const std::set<std::string>& moving) {
  std::vector<std::string> out;
  for (const auto& [k, v] : after) {
    if (moving.count(k)) continue;
    auto it = before.find(k);
    if (it == before.end())
      out.push_back("+ " + k);
    else if (it->second != v)
      out.push_back("~ " + k);
  }
  for (const auto& [k, v] : before)
    if (!moving.count(k) && !after.count(k)) out.push_back("- " + k);
  return out;
}

// A screen at rest, and what on it moves by itself (a countdown, an animated picture).
struct Rest {
  Print print;
  std::set<std::string> moving;
};

Rest atRest(Game& g) {
  Rest r;
  const Print first = fingerprint(g);
  g.ask(R"({"cmd":"run","seconds":0.3})");
  r.print = fingerprint(g);
  for (const std::string& k : changes(first, r.print, {})) r.moving.insert(k.substr(2));
  return r;
}

// --- layers: the base screen, a popup (with its dimming layer), a tutorial page, an overlay

struct Layer {
  std::string kind;  // "screen", "popup", "page", "overlay"
  tc::GameObject* root = nullptr;
  std::string name() const { return root ? objectPath(*root) : "(none)"; }
  bool operator==(const Layer& o) const { return root == o.root; }
};

tc::GameObject* rootOf(tc::GameObject* go) {
  while (go && go->transform().parentObject()) go = go->transform().parentObject();
  return go;
}

Layer layerOf(tc::Engine& e, tc::GameObject* go) {
  for (tc::GameObject* g = go; g; g = g->transform().parentObject()) {
    if (g->getComponent<Popup>()) return {"popup", g};
    if (g->name == "PopupBackground")
      for (Popup* p : Popup::all())
        if (&p->engine() == &e && p->m_background.get() == g) return {"popup", p->gameObject()};
    tc::GameObject* parent = g->transform().parentObject();
    if (parent && parent->name == "Help" && !parent->transform().parentObject()) return {"page", g};
    if (g->name == "DailyLogin") return {"overlay", g};
  }
  tc::GameObject* root = rootOf(go);
  const std::string n = root ? root->name : "";
  // Screens over everything: the review prompt, the menu, the leaderboard's, an ad on screen,
  // the busy sign of a request in flight.
  for (const char* overlay : {"ReviewCanvas", "MenuCanvas", "SignIn", "LeaderboardPopupCanvas", "HouseAd", "NWaiting"})
    if (n == overlay) return {"overlay", root};
  return {"screen", root};
}

// A page teaches a popup when what it points at is part of that popup (the map pages point at a
// slot of the level's start popup); a page about the board teaches no popup, whatever lies
// under its window.
bool teaches(const Layer& page, const Layer& popup) {
  const R_HelpPopup* help = page.root ? page.root->getComponent<R_HelpPopup>() : nullptr;
  if (!help || !popup.root) return false;
  const int slot = static_cast<int>(help->aim) - static_cast<int>(HelpAim::BEGIN_SLOT_1) + 1;
  if (slot < 1 || slot > 3) return false;
  return popup.root->transform().find("Slot" + std::to_string(slot)) != nullptr;
}

bool inScrolledList(tc::GameObject* go) {
  for (tc::GameObject* g = go; g; g = g->transform().parentObject())
    if (g->getComponent<tc::ScrollRect>()) return true;
  return false;
}

// Why a button under something is a fault, or empty when that cover is as it should be (a
// popup or page opened over it, the edge of a list the player scrolls).
std::optional<std::string> badCover(const Layer& under, const Layer& over, tc::GameObject* button) {
  if (under == over && inScrolledList(button)) return std::nullopt;
  if (under == over) return "is covered by another part of its own " + under.kind;
  if (under.kind == "screen") return std::nullopt;
  if (over.kind == "screen") return "lies under the screen behind it";
  if (over.kind == "page" && !teaches(over, under)) return "is covered by the tutorial page " + over.name();
  return std::nullopt;
}

// A button, and the layer it belongs to by name (sessions differ, names stay).
struct Control {
  std::string path;
  std::string kind, layer;
};

// Every button a press could be meant for: shown, with something to do when clicked (a mask's
// panes only swallow presses).
std::vector<Control> controls(tc::Engine& e) {
  std::vector<Control> out;
  std::set<std::string> seen;
  for (tc::GameObject* go : e.uiDrawOrder()) {
    auto* b = go->getComponent<tc::Button>();
    if (!b || !b->isActiveAndEnabled() || go->isDestroying() || b->onClick.empty()) continue;
    const std::string path = objectPath(*go);
    if (!seen.insert(path).second) continue;
    const Layer l = layerOf(e, go);
    out.push_back({path, l.kind, l.name()});
  }
  return out;
}

// The layer drawn on top of all that has buttons, or the screen.
const Control* frontLayer(const std::vector<Control>& cs) {
  const Control* front = nullptr;
  for (const Control& c : cs)
    if (c.kind != "screen") front = &c;  // in drawing order: the last is on top
  return front;
}

tc::GameObject* findButton(tc::Engine& e, const std::string& path) {
  for (tc::GameObject* go : e.uiDrawOrder())
    if (auto* b = go->getComponent<tc::Button>(); b && b->isActiveAndEnabled() && objectPath(*go) == path) return go;
  return nullptr;
}

// What the pointer meets at the centre of the button, as the driver's press does.
tc::GameObject* whatCovers(tc::Engine& e, const std::string& path) {
  tc::GameObject* go = findButton(e, path);
  if (!go) return nullptr;
  tc::Vec3 local{0, 0, 0};
  if (const tc::UIRect* r = go->uiRect()) {
    const tc::Rect lr = r->localRect();
    local = {lr.x + lr.w * 0.5f, lr.y + lr.h * 0.5f, 0};
  }
  return e.events().raycast(e.worldToScreen(go->transform().transformPoint(local)));
}

// Options a screen opens with one of already chosen: choosing it again keeps it, as a choice of
// pictures does everywhere.
const std::set<std::string> kAlreadyChosen = {"SignIn/SignIn(Clone)/MainPanel/Avatar0"};

// What is wrong with the screen as it stands: a popup's or page's button under something that
// should not cover it, the review prompt over another popup.
std::vector<std::string> screenFaults(tc::Engine& e) {
  std::vector<std::string> out;
  std::set<std::string> layers;
  for (const Control& c : controls(e)) {
    if (c.kind == "screen") continue;
    layers.insert(c.layer);
    tc::GameObject* button = findButton(e, c.path);
    tc::GameObject* hit = button ? whatCovers(e, c.path) : nullptr;
    if (!hit || hit->transform().isChildOf(button)) continue;
    if (std::optional<std::string> why = badCover(layerOf(e, button), layerOf(e, hit), button))
      out.push_back(c.path + " " + *why + " (" + objectPath(*hit) + ")");
  }
  const std::string review = "ReviewCanvas";
  if (layers.count(review))
    for (const std::string& l : layers)
      if (l != review) out.push_back("the review prompt shows together with " + l);
  return out;
}

bool hasText(const json& a, const char* part) {
  return a.contains("error") && a["error"].get<std::string>().find(part) != std::string::npos;
}

}  // namespace

// --- the game

Game::Game(std::pair<int, int> windowSize, const std::optional<std::string>& server)
    : session_(std::make_unique<GameSession>(dir_.path, kEvening, windowSize, server, kSeed)) {
  engine().platform().openURL = [this](const std::string& url) { opened_.push_back(url); };
}

json Game::must(const std::string& line) {
  json a = ask(line);
  if (a["ok"] != true) failReach(line + " -> " + a.dump().substr(0, 300));
  return a;
}

void Game::settle() {
  must(R"({"cmd":"settle"})");
  for (int k = 0; k < 60 && anyPopupAnimating(engine()); ++k) must(R"({"cmd":"run","seconds":0.05})");
}

// --- the crawl

namespace {
std::string summary(const std::vector<std::string>& c) {
  std::string out;
  for (size_t k = 0; k < c.size() && k < 3; ++k) out += (k ? ", " : "") + c[k];
  if (c.size() > 3) out += ", …";
  return out;
}
}  // namespace

int Report::problems() const {
  int n = 0;
  for (const ScreenReport& s : screens) n += static_cast<int>(s.problems.size());
  return n;
}

std::string Report::text() const {
  std::ostringstream out;
  int buttons = 0, pressed = 0;
  for (const ScreenReport& s : screens) {
    buttons += s.buttons;
    pressed += s.pressed;
    out << "  " << s.name << ": " << s.buttons << " buttons, " << s.pressed << " presses taken, " << s.ways
        << " lead somewhere" << (s.problems.empty() ? "" : ", PROBLEMS:") << "\n";
    for (const std::string& p : s.problems) out << "      " << p << "\n";
    if (std::getenv("CRAWL_VERBOSE"))
      for (const Press& p : s.presses)
        if (p.answer.rfind("refused", 0) != 0)
          out << "      " << p.what << ": " << p.answer << (p.changes.empty() ? "" : " (" + summary(p.changes) + ")")
              << "\n";
  }
  out << "  " << screens.size() << " screens, " << buttons << " buttons, " << pressed << " presses and "
      << screens.size() << " back keys, " << problems() << " problems\n";
  return out.str();
}

namespace {

std::unique_ptr<Game> reach(const Screen& s, std::pair<int, int> size, const std::optional<std::string>& server) {
  auto g = std::make_unique<Game>(size, server);
  s.reach(*g);
  g->settle();
  return g;
}

}  // namespace

Report crawl(const std::vector<Screen>& screens, std::pair<int, int> size, const std::optional<std::string>& server) {
  Report report;
  for (const Screen& s : screens) {
    if (s.online && !server) continue;
    ScreenReport r;
    r.name = s.name;
    std::unique_ptr<Game> g = reach(s, size, server);
    if (!g->reachError().empty()) {
      r.problems.push_back("could not be reached: " + g->reachError());
      report.screens.push_back(std::move(r));
      continue;
    }
    for (const std::string& f : screenFaults(g->engine())) r.problems.push_back(f);
    const std::vector<Control> all = controls(g->engine());
    const Control* top = frontLayer(all);
    const std::string front = top ? top->layer : "";
    r.buttons = static_cast<int>(all.size());
    Rest rest = atRest(*g);
    int frontWays = 0;
    for (const Control& c : all) {
      if (!g) {
        g = reach(s, size, server);
        rest = atRest(*g);
      }
      const bool movingBefore = g->engine().tweens().anyEnding();
      // A text field that has the focus already takes a press without anything to show for it.
      tc::GameObject* pressed = findButton(g->engine(), c.path);
      const tc::TextField* field = pressed ? pressed->getComponent<tc::TextField>() : nullptr;
      const bool focusedBefore = field && field->focused();
      const json a = g->ask(json{{"cmd", "press"}, {"path", c.path}}.dump());
      Press p{c.path, "", {}};
      if (a["ok"] == true) {
        ++r.pressed;
        // A press answered with a shake or a bounce (a locked level) changes nothing, but says so.
        const bool answered = !movingBefore && g->engine().tweens().anyEnding();
        g->settle();
        p.changes = changes(rest.print, fingerprint(*g), rest.moving);
        if (p.changes.empty() && answered) {
          p.answer = "answered (an animation, nothing else)";
        } else if (p.changes.empty() && focusedBefore) {
          p.answer = "the field had the focus already";
        } else if (p.changes.empty() && kAlreadyChosen.count(c.path)) {
          p.answer = "chosen already";
        } else if (p.changes.empty()) {
          p.answer = "nothing";
          r.problems.push_back(c.path + ": the press answered ok and changed nothing");
        } else {
          p.answer = "changed";
          ++r.ways;
          if (c.layer == front) ++frontWays;
          // Where the press led must be usable too: nothing opened under a page, no prompt over a popup.
          for (const std::string& f : screenFaults(g->engine())) r.problems.push_back("after " + c.path + ": " + f);
        }
        g.reset();  // the next press starts from the screen again
      } else if (hasText(a, "is covered by")) {
        // Whether that cover is a fault is screenFaults' to say, for the screen as it stands.
        p.answer = "refused: covered";
      } else if (hasText(a, "took no click")) {
        p.answer = "refused: no click";
        r.problems.push_back(c.path + ": " + a["error"].get<std::string>());
      } else {
        p.answer = "refused: " + a.value("error", std::string("?"));
      }
      r.presses.push_back(std::move(p));
    }
    // The back key, from the screen again.
    if (!g) g = reach(s, size, server);
    rest = atRest(*g);
    g->ask(R"({"cmd":"key","name":"back"})");
    g->settle();
    Press back{"back", "", changes(rest.print, fingerprint(*g), rest.moving)};
    back.answer = back.changes.empty() ? "nothing" : "changed";
    for (const std::string& f : screenFaults(g->engine())) r.problems.push_back("after the back key: " + f);
    if (!back.changes.empty()) ++r.ways;
    r.presses.push_back(back);
    if (r.ways == 0)
      r.problems.push_back("a dead end: no press and not the back key leads anywhere");
    else if (!front.empty() && frontWays == 0 && back.changes.empty())
      r.problems.push_back("no way out of " + front + ": none of its buttons does anything, nor the back key");
    report.screens.push_back(std::move(r));
  }
  return report;
}

}  // namespace crawler
