#include "tc/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "tc/log.h"
#include "tc/text_field.h"
#include "web_painter.h"

namespace tc {
namespace {

WebBackend* gBackend = nullptr;

constexpr int kRefW = 720, kRefH = 1280;

Vec2 touchPoint(const EmscriptenTouchPoint& t) {
  return {static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  const int kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 0 : type == EMSCRIPTEN_EVENT_MOUSEUP ? 2 : 1;
  b->pointer(kind, static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  // The first finger that changed is the pointer; a second finger is not a second tap.
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const Vec2 p = touchPoint(t);
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? 0 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? 1 : 2;
    b->pointer(kind, p.x, p.y);
    break;
  }
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL onKey(int /*type*/, const EmscriptenKeyboardEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  const std::string key = e->key;
  if (key == "Escape" || key == "GoBack" || key == "BrowserBack") {
    if (!e->repeat) b->back();
    return EM_TRUE;
  }
  if (key == "Backspace") {
    b->erase();
    return EM_TRUE;
  }
  if (key == "Enter") {
    if (!e->repeat) b->submit();
    return EM_TRUE;
  }
  // Characters come through the page's text entry (see syncTextEntry), as a phone's keyboard
  // sends them; keys that type are left to it.
  return EM_FALSE;
}

EM_BOOL onVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* self) {
  static_cast<WebBackend*>(self)->setPaused(e->hidden != 0);
  return EM_FALSE;
}

// A focused text field raises the page's text entry (a phone shows its keyboard), placed over
// the field so an input method's window sits beside it; none lowers it.
void syncTextEntry(Input& input, bool& active, const WebView& view) {
  if (input.textWanted != active) {
    active = input.textWanted;
    const Rect& r = input.textArea;
    const float k = view.pixelsPerCss > 0 ? view.pixelsPerCss : 1;
    EM_ASM(
        {
          if (Module.tcwTextEntry) Module.tcwTextEntry($0, $1, $2, $3, $4);
        },
        active ? 1 : 0, (r.x + static_cast<float>(view.x)) / k, (r.y + static_cast<float>(view.y)) / k, r.w / k,
        r.h / k);
    if (!active) input.composition.clear();
  }
  input.textWanted = false;
}

void loopStep(void* self) {
  auto* b = static_cast<WebBackend*>(self);
  b->frame(0);  // the backend measures the time itself
}

}  // namespace

WebView WebView::fit(int canvasW, int canvasH, float pixelsPerCss) {
  WebView v;
  v.canvasW = canvasW;
  v.canvasH = canvasH;
  v.pixelsPerCss = pixelsPerCss > 0 ? pixelsPerCss : 1;
  if (canvasW <= 0 || canvasH <= 0) return v;
  // The largest 9:16 rectangle, in whole pixels, centred.
  if (static_cast<int64_t>(canvasW) * kRefH <= static_cast<int64_t>(canvasH) * kRefW) {
    v.w = canvasW;
    v.h = static_cast<int>(static_cast<int64_t>(canvasW) * kRefH / kRefW);
  } else {
    v.h = canvasH;
    v.w = static_cast<int>(static_cast<int64_t>(canvasH) * kRefW / kRefH);
  }
  v.x = (canvasW - v.w) / 2;
  v.y = (canvasH - v.h) / 2;
  return v;
}

Vec2 WebView::toView(float cssX, float cssY) const {
  return {cssX * pixelsPerCss - static_cast<float>(x), cssY * pixelsPerCss - static_cast<float>(y)};
}

WebBackend* currentWebBackend() { return gBackend; }

WebBackend::WebBackend(Engine& engine, WebOptions options) : engine_(engine), opt_(std::move(options)) {
  engine_.platform().name = "web";
  engine_.platform().openURL = [](const std::string& url) {
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  };
  gBackend = this;
}

WebBackend::~WebBackend() {
  if (gBackend == this) gBackend = nullptr;
  emscripten_html5_remove_all_event_listeners();
  painter_.reset();
}

bool WebBackend::open(std::string* error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_TRUE;  // the page's screenshots read the last frame
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(opt_.canvas.c_str(), &attrs);
  if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
    if (error) *error = "this browser gives no WebGL";
    return false;
  }
  painter_ = std::make_unique<WebPainter>();
  if (!painter_->ready()) {
    if (error) *error = "WebGL shaders can not be built";
    return false;
  }
  const char* c = opt_.canvas.c_str();
  emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(c, this, EM_TRUE, onMouse);
  // Released outside the canvas still ends the tap.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  updateView();
  return true;
}

void WebBackend::updateView() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(opt_.canvas.c_str(), &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(opt_.canvas.c_str(), &cw, &ch);
  if (cw != w || ch != h) emscripten_set_canvas_element_size(opt_.canvas.c_str(), w, h);
  view_ = WebView::fit(w, h, static_cast<float>(ratio));
  if (!view_.empty() && (view_.w != engine_.screenWidth() || view_.h != engine_.screenHeight()))
    engine_.setScreenSize(view_.w, view_.h);
}

void WebBackend::pointer(int kind, float cssX, float cssY) {
  const Vec2 p = view_.toView(cssX, cssY);
  Input& in = engine_.input();
  if (kind == 0) {
    if (!view_.containsView(p) || pointerHeld_) return;  // a tap on the bars is no tap
    pointerHeld_ = true;
    in.press(p);
  } else if (kind == 2) {
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    in.release(p);
  } else {
    in.move(p);
  }
}

void WebBackend::renderAudio(float* out, int frames) {
  if (!audioRunning_) {
    audioRunning_ = true;
    engine_.mixer().setDeviceActive(true);
    engine_.resources().decodeAudioInBackground();
  }
  engine_.mixer().render(out, frames);
}

void WebBackend::frame(float dt) {
  const double now = emscripten_get_now();
  if (dt <= 0) {
    dt = lastTime_ > 0 ? static_cast<float>((now - lastTime_) / 1000.0) : 1.0f / 60;
    lastTime_ = now;
  }
  updateView();
  engine_.beginFrame(dt);
  if (!audioRunning_) {
    // No sound is pulled until the player first touches the page: the mixer keeps time anyway.
    silentFrames_ += std::clamp(static_cast<double>(dt), 0.0, 1.0) * kAudioRate;
    const int n = static_cast<int>(silentFrames_);
    silentFrames_ -= n;
    if (n > 0) engine_.mixer().render(nullptr, n);
  }
  engine_.buildDrawList(list_);
  painter_->paint(list_, view_);
  engine_.endFrame();
  painter_->endFrame();
  syncTextEntry(engine_.input(), textActive_, view_);
  engine_.input().endFrame();
  ++frames_;
  if (frames_ == 1)
    EM_ASM({
      if (Module.tcwFirstFrame) Module.tcwFirstFrame();
    });
  frameMsSum_ += emscripten_get_now() - now;
  ++frameMsCount_;
}

void WebBackend::start() { emscripten_set_main_loop_arg(loopStep, this, 0, 0); }

}  // namespace tc

// The page's side of the backend.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tcw_back() {
  if (auto* b = tc::currentWebBackend()) b->back();
}
// Whether a touch at this page point lands on a text field: the page then raises the keyboard
// inside the touch itself, the only moment some phones allow it.
EMSCRIPTEN_KEEPALIVE int tcw_text_field_at(float cssX, float cssY) {
  auto* b = tc::currentWebBackend();
  if (!b || !tc::Engine::hasCurrent()) return 0;
  const tc::GameObject* hit = tc::Engine::current().events().raycast(b->view().toView(cssX, cssY));
  return hit && hit->getComponentInParent<tc::TextField>() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void tcw_typed(const char* utf8) {
  if (auto* b = tc::currentWebBackend(); b && utf8) b->typed(utf8);
}
EMSCRIPTEN_KEEPALIVE void tcw_audio(float* out, int frames) {
  if (auto* b = tc::currentWebBackend()) b->renderAudio(out, frames);
}
EMSCRIPTEN_KEEPALIVE double tcw_frame_ms() {
  auto* b = tc::currentWebBackend();
  return b ? b->averageFrameMs() : 0;
}
EMSCRIPTEN_KEEPALIVE double tcw_frames() {
  auto* b = tc::currentWebBackend();
  return b ? static_cast<double>(b->framesDrawn()) : 0;
}
EMSCRIPTEN_KEEPALIVE void tcw_reset_frame_ms() {
  if (auto* b = tc::currentWebBackend()) b->resetFrameTiming();
}
}
