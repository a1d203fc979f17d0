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

// How every label sits in its box: it shrinks (never below a readable size) until it fits, keeps
// a margin free inside the box, and breaks into lines only where lines are meant.
enum class Fit {
  Line,   // titles, counts, button labels: one line, whatever the width
  Lines,  // sentences: wrapped at spaces inside the box
};
inline constexpr tc::Vec2 kLabelMargin{6, 2};
tc::Text* fit(tc::Text* t, Fit how, tc::Vec2 margin = kLabelMargin);
// A label on a pill of `pillHeight`: clear of the rounded ends and the rim.
tc::Text* fitInPill(tc::Text* t, float pillHeight);

tc::GameObject* node(tc::GameObject& parent, const std::string& name, tc::Vec2 at, tc::Vec2 size);
// A nine-sliced picture ("UI/panel", "UI/button_green") filling `size`.
tc::Image* sliced(tc::GameObject& parent, const std::string& name, const std::string& sprite, tc::Vec2 at,
                  tc::Vec2 size, float border);
tc::Image* picture(tc::GameObject& parent, const std::string& name, const std::string& sprite, tc::Vec2 at,
                   tc::Vec2 size);
// A label fitted as Fit::Lines (a single word never breaks); fit(t, Fit::Line) for titles.
tc::Text* label(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                int fontSize, tc::Color color = kInk, bool bold = false);
// A pill button with a white outlined label; `sprite` "UI/button_green", "_blue" or "_red".
tc::Button* button(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at, tc::Vec2 size,
                   const std::string& sprite = "UI/button_green", int fontSize = 40);
// Moves a pill button's label to `at` in a box `width` wide, so it keeps clear of an icon and a
// price put beside it; the box is to stop short of the pill's round end.
tc::Text* besideIcon(tc::Button* b, tc::Vec2 at, float width);
// The round red close button at a panel's upper right corner.
tc::Button* closeButton(tc::GameObject& parent, tc::Vec2 at);
// A popup's root: the panel picture of `size` and a title on a ribbon above it.
tc::GameObject& panelRoot(tc::GameObject& root, tc::Vec2 size, const std::string& title);

}  // namespace ui_build
