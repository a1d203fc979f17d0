#pragma once
// Small builders for the map's interface objects (pictures, labels, buttons), so the scene and
// popup layouts read as a list of elements, and the sound hook the map screens share.
#include <memory>
#include <string>

#include "tc/object.h"
#include "tc/texture.h"
#include "tc/ui.h"

namespace map_ui {

// Colours of the map's interface.
inline constexpr tc::Color kInk = tc::Color::rgba8(92, 48, 20);      // text on cream panels
inline constexpr tc::Color kOutline = tc::Color::rgba8(60, 30, 70);  // outline of white titles
inline constexpr tc::Color kPillFill = tc::Color::rgba8(40, 30, 80, 190);

// A picture from the generated interface art ("UI/panel"); null when the art is missing. The
// panel and the pill buttons get their nine-slice borders so they stretch cleanly.
std::shared_ptr<tc::Sprite> uiSprite(tc::Engine& engine, const std::string& path);

tc::GameObject* element(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size);
// Anchored to a point of the parent's rectangle (0..1 on both axes) plus an offset.
tc::GameObject* anchoredElement(tc::GameObject& parent, const std::string& name, tc::Vec2 anchor, tc::Vec2 offset,
                                tc::Vec2 size);

// A picture of `sprite`, or a plain rectangle of `fallback` when the art is missing.
tc::Image* image(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                 std::shared_ptr<tc::Sprite> sprite, tc::Color fallback = tc::Color::white());
// A stretched nine-slice panel from the interface art.
tc::Image* panel(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                 const std::string& artPath, tc::Color fallback);

tc::Text* text(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size, int fontSize,
               tc::Color color = kInk, bool bold = false, const std::string& value = "");
// White bold text with a dark outline, readable over any picture.
tc::Text* titleText(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size, int fontSize,
                    const std::string& value = "");

// A pill button from "UI/button_green" (or another colour) with a white label.
tc::Button* pillButton(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                       const std::string& artPath, const std::string& label, int fontSize = 40);
// A button showing one picture (a round icon, the close button).
tc::Button* iconButton(tc::GameObject& parent, const std::string& name, tc::Vec3 at, tc::Vec2 size,
                       std::shared_ptr<tc::Sprite> sprite, tc::Color fallback);

// A game sound by its operation name ("ButtonClickAudio", "CoinPayAudio"), through the
// engine's sound service.
void sfx(tc::Engine& engine, const char* operation);

// True when the engine has a level file for that level number.
bool hasLevelFile(tc::Engine& engine, int level);
// The last level the game has: the end of the unbroken run of level files from 1, at most the
// configuration's maxLevel.
int lastLevel(tc::Engine& engine);

}  // namespace map_ui
