// Every screen through the driver: which scene is shown, what a player can see and press, and
// a press that goes through the pointer like a mouse click. Only the engine's interface is read
// here; what the game's own classes know comes through game_bridge and board_state.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_cursor.h"
#include "board_state.h"
#include "game_bridge.h"
#include "item_grid.h"
#include "json_driver.h"
#include "shell_scenes.h"
#include "tc/draw_list.h"
#include "tc/ui.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

std::string pathOf(const tc::GameObject* go) { return go ? objectPath(*go) : ""; }

// As the pointer sees it: the button's own flag and every canvas group above it.
bool interactable(const tc::Button& b) {
  if (!b.interactable) return false;
  for (const tc::GameObject* g = b.gameObject(); g; g = g->transform().parentObject())
    if (auto* group = g->getComponent<tc::CanvasGroup>(); group && (!group->interactable || !group->blocksRaycasts))
      return false;
  return true;
}

// The first text shown on the button or under it, in hierarchy order.
std::string labelOf(const tc::GameObject& go) {
  if (!go.activeInHierarchy() || go.isDestroying()) return "";
  if (auto* t = go.getComponent<tc::Text>(); t && t->enabled() && !t->text.empty()) return t->text;
  for (const tc::GameObject* child : go.transform().children())
    if (std::string s = labelOf(*child); !s.empty()) return s;
  return "";
}

// Every button a player could reach now, in drawing order.
std::vector<tc::Button*> activeButtons(tc::Engine& engine) {
  std::vector<tc::Button*> out;
  for (tc::GameObject* go : engine.uiDrawOrder())
    if (auto* b = go->getComponent<tc::Button>(); b && b->isActiveAndEnabled() && !go->isDestroying()) out.push_back(b);
  return out;
}

bool overlaps(tc::Vec2 aMin, tc::Vec2 aMax, tc::Vec2 bMin, tc::Vec2 bMax) {
  return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}

// Screen pixels of the centre of an interface element.
tc::Vec2 centreOnScreen(tc::Engine& engine, const tc::GameObject& go) {
  tc::Vec3 local{0, 0, 0};
  if (const tc::UIRect* r = go.uiRect()) {
    const tc::Rect lr = r->localRect();
    local = {lr.x + lr.w * 0.5f, lr.y + lr.h * 0.5f, 0};
  }
  return engine.worldToScreen(go.transform().transformPoint(local));
}

// Listens in on one press: set when the button's click handlers run.
struct ClickWatch {
  std::shared_ptr<bool> clicked;
  void operator()() const { *clicked = true; }
};

std::string pointText(tc::Vec2 p) {
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

}  // namespace

ordered_json JsonDriver::openScene(const std::string& name) {
  if (!engine_.hasScene(name)) {
    std::string known;
    for (const std::string& s : engine_.sceneNames()) known += (known.empty() ? "\"" : ", \"") + s + "\"";
    return error("there is no scene named \"" + name + "\"; the scenes are " + (known.empty() ? "none" : known));
  }
  driver_bridge::makeStartObjects(engine_);
  // A script opens on the map, as scripts did before the menu, and no review prompt cuts in.
  if (!isScriptedRun(engine_)) markScriptedRun(engine_);
  engine_.loadSceneNow(name);
  step();  // the scene's objects start in its first frame
  ordered_json a = ok();
  a["scene"] = engine_.activeSceneName();
  return a;
}

ordered_json JsonDriver::scene(const json& cmd) {
  if (!cmd.contains("name")) {
    ordered_json a = ok();
    a["scene"] = engine_.activeSceneName();
    return a;
  }
  if (!cmd["name"].is_string()) return error("\"name\" must be a scene's name");
  return openScene(cmd["name"].get<std::string>());
}

ordered_json JsonDriver::ui() {
  ordered_json a = ok();
  a["scene"] = engine_.activeSceneName();
  a["popups"] = openPopups(engine_);
  ordered_json buttons = ordered_json::array();
  for (tc::Button* b : activeButtons(engine_)) {
    ordered_json e;
    e["path"] = pathOf(b->gameObject());
    e["name"] = b->gameObject()->name;
    e["text"] = labelOf(*b->gameObject());
    e["interactable"] = interactable(*b);
    buttons.push_back(std::move(e));
  }
  a["buttons"] = std::move(buttons);
  // The texts the drawing itself would put on screen: shown, not transparent, not clipped
  // away by a scroll area and at least partly inside the screen.
  tc::DrawList frame;
  engine_.buildDrawList(frame);
  const tc::Vec2 screenMax{static_cast<float>(engine_.screenWidth()), static_cast<float>(engine_.screenHeight())};
  ordered_json texts = ordered_json::array();
  for (const tc::DrawCommand& c : frame.commands) {
    if (c.kind != tc::DrawCommand::Kind::Text || !c.source || c.text.empty()) continue;
    if (!overlaps(c.boxMin, c.boxMax, {0, 0}, screenMax)) continue;
    if (c.clip && !overlaps(c.boxMin, c.boxMax, {static_cast<float>(c.clip->x), static_cast<float>(c.clip->y)},
                            {static_cast<float>(c.clip->x + c.clip->w), static_cast<float>(c.clip->y + c.clip->h)}))
      continue;
    ordered_json e;
    e["path"] = pathOf(c.source);
    e["text"] = c.text;
    texts.push_back(std::move(e));
  }
  a["texts"] = std::move(texts);
  return a;
}

ordered_json JsonDriver::press(const json& cmd) {
  const bool byPath = cmd.contains("path"), byName = cmd.contains("name");
  if (byPath == byName) return error("press needs \"path\" or \"name\" (one of them)");
  const json& key = byPath ? cmd["path"] : cmd["name"];
  if (!key.is_string()) return error(std::string("\"") + (byPath ? "path" : "name") + "\" must be a text");
  const std::string wanted = key.get<std::string>();
  tc::Button* button = nullptr;
  for (tc::Button* b : activeButtons(engine_))
    if (byPath ? pathOf(b->gameObject()) == wanted : b->gameObject()->name == wanted) {
      button = b;
      break;
    }
  const std::string what = byPath ? "at \"" + wanted + "\"" : "named \"" + wanted + "\"";
  if (!button) return error("no active button " + what);
  const std::string path = pathOf(button->gameObject());
  // A popup takes presses once it has grown in; before that a press would land on a moving target.
  if (std::optional<std::string> why = driver_bridge::popupNotReady(*button->gameObject()))
    return error("the button \"" + path + "\" can not be pressed now: " + *why);
  if (!interactable(*button)) return error("the button \"" + path + "\" can not be pressed now (not interactable)");

  const tc::Vec2 at = centreOnScreen(engine_, *button->gameObject());
  if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(engine_.screenWidth()) ||
      at.y >= static_cast<float>(engine_.screenHeight()))
    return error("the button \"" + path + "\" is off screen, its centre at " + pointText(at));
  // Asked of the same pointer query the press will meet, so a covered button is refused
  // before anything is pressed.
  tc::GameObject* hit = engine_.events().raycast(at);
  if (!hit) return error("nothing takes a press at the centre of \"" + path + "\" " + pointText(at));
  if (hit->getComponentInParent<tc::Button>() != button) {
    ordered_json a = error("the button \"" + path + "\" is covered by \"" + pathOf(hit) + "\"");
    a["hit"] = pathOf(hit);
    return a;
  }
  const std::string hitPath = pathOf(hit);
  // The press is answered ok only when the button really took the click.
  auto clicked = std::make_shared<bool>(false);
  const tc::Ref<tc::Button> watched = button;
  button->onClick.push_back(ClickWatch{clicked});
  // Down in one frame and up in the next, through the pointer as a mouse would.
  engine_.input().queuePress(at);
  step();
  engine_.input().queueRelease(at);
  step();
  if (tc::Button* b = watched.get())
    std::erase_if(b->onClick, [&clicked](const std::function<void()>& f) {
      const ClickWatch* w = f.target<ClickWatch>();
      return w && w->clicked == clicked;
    });
  if (!*clicked) {
    ordered_json a = error("the press on \"" + path + "\" took no click (the release landed on \"" +
                           pathOf(engine_.events().raycast(at)) + "\")");
    a["hit"] = hitPath;
    return a;
  }
  ordered_json a = ok();
  a["hit"] = hitPath;
  return a;
}

ordered_json JsonDriver::key(const json& cmd) {
  static const std::pair<const char*, tc::NavKey> kNav[] = {
      {"up", tc::NavKey::Up},        {"down", tc::NavKey::Down},   {"left", tc::NavKey::Left},
      {"right", tc::NavKey::Right},  {"tab", tc::NavKey::Next},    {"shift+tab", tc::NavKey::Previous},
      {"return", tc::NavKey::Press}, {"space", tc::NavKey::Press}, {"enter", tc::NavKey::Press}};
  constexpr const char* kNames =
      "back, escape, backspace, up, down, left, right, tab, shift+tab, return, space, 1 to 9";
  if (!cmd.contains("name") || !cmd["name"].is_string())
    return error(std::string("key needs a \"name\": one of ") + kNames);
  const std::string name = cmd["name"].get<std::string>();
  tc::Input& in = engine_.input();
  if (name == "back" || name == "escape" || name == "backspace") {
    // The flag the backend sets for Escape and a phone's back key, read by the screens next frame.
    in.backPressed = true;
  } else if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
    in.queueNumber(name[0] - '0');
  } else {
    const auto* nav = std::find_if(std::begin(kNav), std::end(kNav), [&](const auto& k) { return name == k.first; });
    if (nav == std::end(kNav)) return error("unknown key \"" + name + "\"; the keys are " + kNames);
    in.queueNav(nav->second);
  }
  step();
  ordered_json a = ok();
  a["scene"] = engine_.activeSceneName();
  a["popups"] = openPopups(engine_);
  a["quit"] = engine_.quitRequested();
  // Where the keys are now: the focused button, or the board's cursor.
  tc::KeyFocus& focus = engine_.focus();
  a["focus"] = focus.focused() ? ordered_json(objectPath(*focus.focused()->gameObject())) : ordered_json(nullptr);
  if (itemGrid* board = findBoard(engine_))
    if (auto* cursor = board->gameObject()->getComponent<BoardCursor>(); cursor && !focus.focused())
      a["cursor"] = {{"i", cursor->i}, {"j", cursor->j}};
  return a;
}
