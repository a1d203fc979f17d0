#pragma once
// Builders for the level screens' interface pieces, drawn with the generated interface art:
// panels, pill buttons, labels, icons and the progress bar.
#include <string>

#include "tc/object.h"
#include "tc/types.h"
#include "tc/ui.h"

namespace ui_build {

// The interface is laid out in reference units of a 720 x 1280 portrait screen; canvases scale
// them to the real one.
inline constexpr tc::Vec2 kReferenceSize{720, 1280};

inline constexpr tc::Color kInk = tc::Color(0.42f, 0.22f, 0.08f, 1);  // brown text on the cream panel
inline constexpr tc::Color kLight = tc::Color(1, 1, 1, 1);
inline constexpr tc::Color kOutline = tc::Color(0.25f, 0.12f, 0.05f, 1);

tc::GameObject* node(tc::GameObject& parent, const std::string& name, tc::Vec2 at, tc::Vec2 size);
// A nine-sliced picture ("UI/panel", "UI/button_green") filling `size`.
tc::Image* sliced(tc::GameObject& parent, const std::string& name, const std::string& sprite, tc::Vec2 at,
                  tc::Vec2 size, float border);
tc::Image* picture(tc::GameObject& parent, const std::string& name, const std::string& sprite, tc::Vec2 at,
                   tc::Vec2 size);
tc::Text* label(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                int fontSize, tc::Color color = kInk, bool bold = false);
// A pill button with a white outlined label; `sprite` "UI/button_green", "_blue" or "_red".
tc::Button* button(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                   const std::string& sprite = "UI/button_green", int fontSize = 40);
// The round red close button at a panel's upper right corner.
tc::Button* closeButton(tc::GameObject& parent, tc::Vec2 at);
// A popup's root: the panel picture of `size` and a title on a ribbon above it.
tc::GameObject& panelRoot(tc::GameObject& root, tc::Vec2 size, const std::string& title);

}  // namespace ui_build
