/*
 * Builds interface objects under a given parent and answers which levels exist. The builders are
 * layered: element() makes the placed rectangle, image() and text() add a component to it, and
 * panel(), titleText() and the button builders refine those. Missing art does not stop a layout,
 * because image() then shows a plain colour.
 */
#include "map_ui.h"

#include "configuration.h"
#include "sound_service.h"
#include "tc/engine.h"
#include "ui_build.h"

namespace map_ui {

std::shared_ptr<tc::Sprite> uiSprite(tc::Engine& engine, const std::string& path) {
  auto s = engine.resources().sprite(path);
  if (!s) return nullptr;
  // The panel keeps a 48 border on both axes, while the buttons keep it on x only, so their
  // rounded ends hold their shape when widened.
  if (path == "UI/panel") {
    s->border[0] = {48, 48};
    s->border[1] = {48, 48};
  } else if (path.rfind("UI/button_", 0) == 0) {
    s->border[0] = {48, 0};
    s->border[1] = {48, 0};
  }
  return s;
}

tc::GameObject* element(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size) {
  tc::GameObject* go = parent.engine().createObject(name, &parent);
  go->transform().setLocalPosition(at);
  go->addComponent<tc::UIRect>()->size = size;
  return go;
}

// The position comes from the anchor, not from a local position: anchor {1, 0} with offset {-78,
// 86} lies 78 left of and 86 above the parent's bottom-right corner.
tc::GameObject* anchoredElement(tc::GameObject& parent, const std::string& name, tc::Vec2 anchor, tc::Vec2 offset,
                                tc::Vec2 size) {
  tc::GameObject* go = parent.engine().createObject(name, &parent);
  auto* r = go->addComponent<tc::UIRect>();
  r->size = size;
  r->anchored = true;
  r->anchor = anchor;
  r->anchoredPosition = offset;
  return go;
}

tc::Image* image(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                 std::shared_ptr<tc::Sprite> sprite, tc::Color fallback) {
  tc::GameObject* go = element(parent, name, at, size);
  auto* img = go->addComponent<tc::Image>();
  // The fallback colour is not a tint: with a sprite present it is ignored.
  if (sprite)
    img->sprite = std::move(sprite);
  else
    img->color = fallback;
  return img;
}

tc::Image* panel(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                 const std::string& artPath, tc::Color fallback) {
  tc::Image* img = image(parent, name, at, size, uiSprite(parent.engine(), artPath), fallback);
  // Slicing needs the sprite's borders, so a plain fallback rectangle keeps the default type.
  if (img->sprite) img->type = tc::ImageType::Sliced;
  return img;
}

tc::Text* text(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size, int fontSize,
               tc::Color color, bool bold, const std::string& value) {
  tc::GameObject* go = element(parent, name, at, size);
  auto* t = go->addComponent<tc::Text>();
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->text = value;
  return ui_build::fit(t, ui_build::Fit::Lines);
}

tc::Text* titleText(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size, int fontSize,
                    const std::string& value) {
  tc::Text* t = text(parent, name, at, size, fontSize, tc::Color::white(), true, value);
  t->outlineColor = kOutline;
  // text() has already fitted the label as Lines; this second call switches it to Line.
  return ui_build::fit(t, ui_build::Fit::Line);
}

tc::Button* pillButton(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                       const std::string& artPath, const std::string& label, int fontSize) {
  tc::Image* img = panel(parent, name, at, size, artPath, tc::Color::rgba8(80, 180, 70));
  tc::GameObject* go = img->gameObject();
  auto* b = go->addComponent<tc::Button>();
  // The label is a child of the pill, so it moves with it; an empty label creates no text object.
  if (!label.empty()) ui_build::fitInPill(titleText(*go, "Label", {0, 4, 0}, size, fontSize, label), size.y);
  return b;
}

tc::Button* iconButton(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                       std::shared_ptr<tc::Sprite> sprite, tc::Color fallback) {
  tc::Image* img = image(parent, name, at, size, std::move(sprite), fallback);
  return img->gameObject()->addComponent<tc::Button>();
}

void sfx(tc::Engine& engine, const char* operation) { playSound(engine, operation); }

bool hasLevelFile(tc::Engine& engine, int level) {
  // Levels are numbered from 1, so 0 and negative numbers are turned down without a file lookup.
  if (level < 1) return false;
  return engine.resources().locate("Levels/" + std::to_string(level), {".json", ".txt"}).has_value();
}

// Counts up until the first gap: files 1, 2, 3 and 5 give 3, and no file for level 1 gives 0. Each
// call looks the files up again. Without a configuration the limit is 100.
int lastLevel(tc::Engine& engine) {
  const int maxLevel = Configuration::instance ? Configuration::instance->maxLevel : 100;
  int n = 0;
  while (n < maxLevel && hasLevelFile(engine, n + 1)) ++n;
  return n;
}

}  // namespace map_ui
