/*
 * Builds interface objects as children of a given parent. node() creates the object with its
 * position and size, picture() and label() add one drawable to it, sliced() turns a picture into a
 * stretchable frame, and button() and panelRoot() combine these. Text settings go through fit(),
 * where the last call wins: a label starts as wrapped lines and fitInPill() turns it into one
 * line.
 */
#include "ui_build.h"

#include <algorithm>
#include <memory>

#include "tc/engine.h"

namespace ui_build {

tc::Text* fit(tc::Text* t, Fit how, tc::Vec2 margin) {
  t->wrap = how == Fit::Lines;
  t->shrinkToFit = true;
  t->padding = margin;
  return t;
}

// The margins grow with the pill but never drop below kLabelMargin: a height of 96 gives 26.88 by
// 9.6, a height of 20 gives 6 by 2.
tc::Text* fitInPill(tc::Text* t, float pillHeight) {
  return fit(t, Fit::Line, {std::max(kLabelMargin.x, pillHeight * 0.28f), std::max(kLabelMargin.y, pillHeight * 0.1f)});
}

tc::GameObject* node(tc::GameObject& parent, const std::string& name, tc::Vec2 at, tc::Vec2 size) {
  tc::GameObject* go = parent.engine().createObject(name, &parent);
  go->transform().setLocalPosition({at.x, at.y, 0});
  go->addComponent<tc::UIRect>()->size = size;
  return go;
}

tc::Image* sliced(tc::GameObject& parent, const std::string& name, const std::string& sprite, tc::Vec2 at,
                  tc::Vec2 size, float border) {
  tc::Image* img = picture(parent, name, sprite, at, size);
  // Without a sprite there are no borders to set, and the image is returned as picture() made it.
  if (img->sprite) {
    // A copy: the cached sprite is shared with screens that draw it whole.
    auto s = std::make_shared<tc::Sprite>(*img->sprite);
    // Opposite borders must not meet, so each stops one short of half the sprite: on a 90-wide
    // sprite a border of 48 becomes 44, which leaves 2 to stretch.
    const float bx = std::min(border, s->rect.w / 2 - 1), by = std::min(border, s->rect.h / 2 - 1);
    s->border[0] = {bx, by};
    s->border[1] = {bx, by};
    img->sprite = s;
    img->type = tc::ImageType::Sliced;
  }
  return img;
}

tc::Image* picture(tc::GameObject& parent, const std::string& name, const std::string& sprite, tc::Vec2 at,
                   tc::Vec2 size) {
  tc::GameObject* go = node(parent, name, at, size);
  auto* img = go->addComponent<tc::Image>();
  if (!sprite.empty()) img->sprite = parent.engine().resources().sprite(sprite);
  return img;
}

tc::Text* label(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                int fontSize, tc::Color color, bool bold) {
  tc::GameObject* go = node(parent, name, at, size);
  auto* t = go->addComponent<tc::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  return fit(t, Fit::Lines);
}

tc::Button* button(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                   const std::string& sprite, int fontSize) {
  tc::Image* img = sliced(parent, name, sprite, at, size, 46);
  tc::GameObject* go = img->gameObject();
  auto* b = go->addComponent<tc::Button>();
  tc::Text* t = fitInPill(label(*go, "Text", text, {0, 4}, size, fontSize, kLight, true), size.y);
  t->outlineColor = kOutline;
  return b;
}

tc::Text* besideIcon(tc::Button* b, tc::Vec2 at, float width) {
  tc::Text* t = b->gameObject()->getComponentInChildren<tc::Text>();
  // A button without a text below it gives null, so callers have to check the result.
  if (!t) return nullptr;
  t->transform().setLocalPosition({at.x, at.y, 0});
  t->rect().size.x = width;
  t->padding.x = kLabelMargin.x;  // the box itself already keeps clear of the round end
  return t;
}

tc::Button* closeButton(tc::GameObject& parent, tc::Vec2 at) {
  tc::Image* img = picture(parent, "CloseButton", "UI/close", at, {84, 84});
  return img->gameObject()->addComponent<tc::Button>();
}

tc::GameObject& panelRoot(tc::GameObject& root, tc::Vec2 size, const std::string& title) {
  root.addComponent<tc::UIRect>()->size = size;
  sliced(root, "Panel", "UI/panel", {0, 0}, size, 48);
  // The ribbon's centre lies 6 units inside the panel's edge, so the 96-high ribbon straddles it:
  // a panel 800 high puts it at y 394.
  tc::Image* ribbon = sliced(root, "TitleRibbon", "UI/button_blue", {0, size.y / 2 - 6}, {size.x * 0.7f, 96}, 46);
  tc::Text* t =
      fitInPill(label(*ribbon->gameObject(), "Title", title, {0, 4}, {size.x * 0.7f, 90}, 48, kLight, true), 96);
  t->outlineColor = kOutline;
  return root;
}

}  // namespace ui_build
