#pragma once
// The browser backend: the page's canvas drawn through WebGL with the 9:16 game view
// letterboxed inside it, the page's touch, mouse and keyboard as the primary pointer and the
// back key, the animation frame as the frame loop, and Web Audio pulling from the engine's mixer.
#include <cstdint>
#include <memory>
#include <string>

#include "tc/draw_list.h"
#include "tc/engine.h"

namespace tc {

struct WebOptions {
  std::string canvas = "#canvas";  // CSS selector of the canvas to draw into
  bool audio = true;
};

// Where the game view sits in the canvas, in canvas pixels.
struct WebView {
  int x = 0, y = 0, w = 0, h = 0;
  int canvasW = 0, canvasH = 0;
  float pixelsPerCss = 1;  // canvas pixels per CSS pixel (the device pixel ratio)
  bool empty() const { return w <= 0 || h <= 0; }
  // The largest 720:1280 rectangle centred in a canvas of w x h pixels.
  static WebView fit(int canvasW, int canvasH, float pixelsPerCss);
  // A point in CSS pixels from the canvas's top-left to game-view pixels.
  Vec2 toView(float cssX, float cssY) const;
  bool containsView(Vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < float(w) && p.y < float(h); }
};

class WebPainter;

class WebBackend {
 public:
  WebBackend(Engine& engine, WebOptions options = {});
  ~WebBackend();
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Makes the WebGL context and hooks the page's events. False with a reason when the browser
  // gives no WebGL.
  bool open(std::string* error = nullptr);
  // Hands the frame loop to the browser's animation frame; returns at once (the page keeps
  // the program alive).
  void start();
  // One frame of dt seconds: input seen, the engine run, the draw list painted.
  void frame(float dt);

  const WebView& view() const { return view_; }
  int64_t framesDrawn() const { return frames_; }
  // Milliseconds spent in the last frames' work (engine and painting), for the page's figures.
  double averageFrameMs() const { return frameMsCount_ ? frameMsSum_ / frameMsCount_ : 0; }
  void resetFrameTiming() { frameMsSum_ = 0, frameMsCount_ = 0; }

  // Called from the page.
  void pointer(int kind, float cssX, float cssY);  // 0 down, 1 move, 2 up
  void back() { engine_.input().backPressed = true; }
  void typed(const std::string& utf8) { engine_.input().typed += utf8; }
  void erase() { ++engine_.input().erases; }
  void submit() { engine_.input().submit = true; }
  void setPaused(bool paused) { engine_.setPaused(paused); }
  // The Web Audio callback: frames of interleaved stereo at the mixer's rate.
  void renderAudio(float* out, int frames);

 private:
  void updateView();

  Engine& engine_;
  WebOptions opt_;
  std::unique_ptr<WebPainter> painter_;
  WebView view_;
  DrawList list_;
  bool pointerHeld_ = false;
  bool audioRunning_ = false;
  bool textActive_ = false;
  double silentFrames_ = 0;
  double lastTime_ = 0;
  int64_t frames_ = 0;
  double frameMsSum_ = 0;
  int frameMsCount_ = 0;
};

// The backend the page talks to (one per page).
WebBackend* currentWebBackend();

}  // namespace tc
