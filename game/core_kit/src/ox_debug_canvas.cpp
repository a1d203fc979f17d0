/*
 * Shows recent messages, newest first, in a panel that folds to a small button, next to a frame
 * rate counter. Add stores lines even while folded, and ShowCanvas writes out the whole list when
 * the panel opens. Separately, update averages the frame rate over updateInterval and colours it
 * by how low it is.
 */
#include "core_kit/ox_debug_canvas.h"

#include <fmt/format.h>

#include "tc/engine.h"

void OxDebugCanvas::Add(const std::string& value) {
  _TextList.push_back(value);
  // Each call adds one line, so dropping one keeps the limit as long as maxSize is not lowered
  // while running.
  if (static_cast<int>(_TextList.size()) > maxSize) _TextList.erase(_TextList.begin());
  if (!isHidden) Display();
}

void OxDebugCanvas::Display() {
  std::string out;
  for (auto it = _TextList.rbegin(); it != _TextList.rend(); ++it) {
    if (!out.empty()) out += '\n';
    out += *it;
  }
  if (tc::Text* t = textField.get()) t->text = out;
}

namespace {
// The lines fill the backer, whatever size it has.
void fitText(tc::Text* t, tc::Vec2 backerSize) {
  if (!t) return;
  // Leaves 8 units in each direction: a 620 x 200 backer gives 612 x 192. A backer smaller than
  // that margin gives 0 rather than a negative size.
  t->rect().size = {backerSize.x - 8 > 0 ? backerSize.x - 8 : 0, backerSize.y - 8 > 0 ? backerSize.y - 8 : 0};
}
}  // namespace

void OxDebugCanvas::HideCanvas() {
  // assign() rather than = "D": g++ 12 at -O3 reports a false -Wrestrict for a one-letter literal.
  if (tc::Text* t = textField.get()) t->text.assign(1, 'D');
  // From here on Add stores lines without redrawing, so they do not overwrite the D.
  isHidden = true;
  if (tc::UIRect* b = backer.get()) {
    b->size = {40, 40};
    b->anchoredPosition = {-290, 70};
    fitText(textField.get(), b->size);
  }
}

void OxDebugCanvas::ShowCanvas() {
  isHidden = false;
  Display();
  if (tc::UIRect* b = backer.get()) {
    b->size = {620, 200};
    b->anchoredPosition = {0, -10};
    fitText(textField.get(), b->size);
  }
}

void OxDebugCanvas::ToggleCanvas() {
  if (isHidden) {
    ShowCanvas();
  } else {
    HideCanvas();
  }
}

void OxDebugCanvas::start() {
  timeleft = updateInterval;
  // Applies the full fold or unfold once, so size, position and text agree with isHidden however
  // the prefab was built.
  if (isHidden) {
    HideCanvas();
  } else {
    ShowCanvas();
  }
}

void OxDebugCanvas::update() {
  // Real frame time: the counter keeps counting while the game's time scale is 0.
  const float dt = engine().time().unscaledDeltaTime;
  // A frame of no length would divide by zero below.
  if (dt <= 0) return;
  timeleft -= dt;
  // Sums the rate of each frame, so the result is a mean of rates: frames of 0.01 s and 0.03 s
  // give (100 + 33.3) / 2 = 66.7, not 2 / 0.04 = 50.
  accum += 1.0f / dt;
  ++frames;
  if (timeleft > 0) return;
  const float fps = accum / static_cast<float>(frames);
  if (tc::Text* t = fpsTextField.get()) {
    t->text = fmt::format("{:.2f} FPS", fps) + " / " + std::to_string(engine().targetFrameRate);
    if (fps < 10) {
      t->color = {1, 0, 0, 1};
    } else if (fps < 30) {
      t->color = {1, 0.92f, 0.016f, 1};
    } else {
      t->color = {0, 1, 0, 1};
    }
  }
  accum = 0;
  frames = 0;
  timeleft = updateInterval;
}
