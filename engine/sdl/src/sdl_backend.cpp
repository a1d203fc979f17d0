#include "tc/sdl/sdl_backend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tc/audio.h"
#include "tc/log.h"
#include "tc/resources.h"
#include "tc/sdl/screenshot.h"

namespace tc {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool isOffscreenDriver(std::string_view driver) { return sameName(driver, "offscreen") || sameName(driver, "dummy"); }

// SDL_VIDEODRIVER (or its hint) names the driver, alone or in a comma-separated list.
bool driverAsked(std::string_view driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!hint) return false;
  std::string_view list = hint;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (sameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string noDisplayReason(const std::string& detail) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return "there is no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set; " + detail + ")";
  return detail;
}

}  // namespace

SdlBackend::SdlBackend(Engine& engine, SdlOptions options)
    : engine_(engine), opt_(std::move(options)), pause_([&engine](bool paused) { engine.setPaused(paused); }) {}

SdlBackend::~SdlBackend() { close(); }

bool SdlBackend::open(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + SDL_GetError();
    close();
    return false;
  };
  // Fingers come in as fingers; SDL must not also fake fingers from the mouse.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // The game decides whether the screen may sleep (Engine::screenNeverSleeps).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = noDisplayReason(SDL_GetError());
    close();
    return false;
  }
  sdlStarted_ = true;
  // A game controller is welcome, not needed: without one (or its subsystem) the keyboard plays.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) SDL_ClearError();
  // Without a display SDL falls back to drawing off screen: the game would run with nobody to
  // see it. Tests and tools that only want pictures name such a driver themselves.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && isOffscreenDriver(driver) && !driverAsked(driver)) {
    if (error) *error = noDisplayReason(std::string("SDL fell back to its \"") + driver + "\" driver");
    close();
    return false;
  }
  SDL_SetEventFilter(backgroundEventFilter, &pause_);
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

  window_ = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.windowW,
                             opt_.windowH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return fail("can not open a window");
  SDL_SetWindowMinimumSize(window_, 180, 320);
  setIcon();

  Uint32 flags = opt_.softwareRenderer ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (opt_.vsync && !opt_.softwareRenderer) flags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (!renderer_ && !opt_.softwareRenderer) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return fail("can not create a renderer");
  painter_ = std::make_unique<DrawListPainter>(renderer_);
  // Labels are fitted with the very fonts the window draws with (an installed game may carry its
  // own beside the program).
  if (&engine_.textMeasurer() != painter_->text().shaper().get()) engine_.setTextMeasurer(painter_->text().shaper());

  engine_.platform().name = "sdl";
  engine_.platform().openURL = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) logWarning("Can not open " + url + ": " + SDL_GetError());
  };
  updateView();
  return true;
}

// The window's own icon (what a task bar or a window switcher shows), from the game's art.
void SdlBackend::setIcon() {
  if (opt_.iconResource.empty()) return;
  const auto file = engine_.resources().locate(opt_.iconResource, {".png"});
  if (!file) {
    logWarning("No window icon: there is no picture " + opt_.iconResource);
    return;
  }
  SDL_Surface* icon = IMG_Load(file->c_str());
  if (!icon) {
    logWarning("No window icon: " + file->string() + ": " + IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlBackend::openAudio() {
  if (audio_ || audioTried_) return;
  audioTried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning(std::string("No sound: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlBackend::audioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if the device differs
  if (audio_ == 0) {
    logWarning(std::string("No sound device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Sound is heard from now on: the voices already playing get their samples and streams, and
  // the effects not played yet are decoded behind the game instead of on their first play.
  engine_.mixer().setDeviceActive(true);
  engine_.resources().decodeAudioInBackground();
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlBackend::audioCallback(void* self, Uint8* stream, int len) {
  auto* b = static_cast<SdlBackend*>(self);
  b->engine_.mixer().render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void SdlBackend::close() {
  if (audio_) {
    SDL_CloseAudioDevice(audio_);  // waits for the callback, which reads the engine's mixer
    audio_ = 0;
    engine_.mixer().setDeviceActive(false);
  }
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) {
    SDL_SetEventFilter(nullptr, nullptr);
    IMG_Quit();
    SDL_Quit();
    sdlStarted_ = false;
  }
}

void SdlBackend::updateView() {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  view_ = Letterbox::fit(dw, dh, ww, wh);
  if (!view_.empty() && (view_.w != engine_.screenWidth() || view_.h != engine_.screenHeight()))
    engine_.setScreenSize(view_.w, view_.h);
}

bool SdlBackend::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (events_.translate(e, engine_.input(), view_)) {
      case AppEvent::Quit:
        quit_ = true;
        break;
      case AppEvent::Pause:
        pause_.set(true);
        break;
      case AppEvent::Resume:
        pause_.set(false);
        break;
      case AppEvent::Resized:
        updateView();
        break;
      case AppEvent::None:
        break;
    }
  }
  return !quit_;
}

void SdlBackend::frame(float dt, bool captureScreenshot) {
  updateView();  // some systems change the drawable size without a resize event
  if (engine_.screenNeverSleeps != neverSleeps_) {
    neverSleeps_ = engine_.screenNeverSleeps;
    if (neverSleeps_)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
  engine_.beginFrame(dt);
  if (!audio_) {
    // No device pulls sound, so we let it advance with real time: clips still end on time.
    silentFrames_ += std::clamp(static_cast<double>(dt), 0.0, 1.0) * kAudioRate;
    const int n = static_cast<int>(silentFrames_);
    silentFrames_ -= n;
    if (n > 0) engine_.mixer().render(nullptr, n);
  }
  engine_.buildDrawList(list_);
  drawn_ = true;
  painter_->paint(list_, view_);
  engine_.endFrame();
  if (captureScreenshot) capture();
  SDL_RenderPresent(renderer_);
  painter_->endFrame();
  syncTextInput(engine_.input(), textActive_, view_);
  engine_.input().endFrame();
}

void SdlBackend::capture() {
  screenshotTried_ = true;
  screenshotError_.clear();
  screenshotWritten_ = saveScreenshot(renderer_, opt_.screenshot, &screenshotError_);
  if (screenshotWritten_)
    logLine("Screenshot written: " + opt_.screenshot.string());
  else
    logError("Screenshot failed: " + screenshotError_);
}

int SdlBackend::run() {
  if (!renderer_) {
    logError("SdlBackend::run without a window (open failed or was not called)");
    return 1;
  }
  const bool wantShot = !opt_.screenshot.empty();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double deadline = static_cast<double>(last) / freq;
  float dt = 1.0f / static_cast<float>(std::max(1, engine_.targetFrameRate));
  int64_t frames = 0;
  const bool reportFirstFrame = std::getenv("TC_BENCH_FIRST_FRAME") != nullptr;
  while (pumpEvents() && !engine_.quitRequested()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (frames > 0) dt = static_cast<float>(static_cast<double>(now - last) / freq);
    last = now;
    const bool lastFrame = opt_.maxFrames > 0 && frames + 1 >= opt_.maxFrames;
    frame(dt, lastFrame && wantShot);
    if (++frames == 1) {
      if (reportFirstFrame) {
        std::fputs("first-frame\n", stderr);  // read by the start-up benchmark
        std::fflush(stderr);
      }
      // Opening a sound device can take tens of milliseconds; the player sees the first
      // frame before that. Until then the mixer advances silently, so nothing is lost.
      if (opt_.audio && !lastFrame) openAudio();
    }
    if (lastFrame || engine_.quitRequested()) break;

    // Frame cap: vsync may be off (or faster than the game wants).
    if (engine_.targetFrameRate > 0) {
      const double period = 1.0 / engine_.targetFrameRate;
      const double t = static_cast<double>(SDL_GetPerformanceCounter()) / freq;
      deadline = std::max(deadline + period, t - period);  // never try to catch up a long stall
      if (deadline > t) SDL_Delay(static_cast<Uint32>((deadline - t) * 1000.0));
    }
  }
  // Quit came from outside the frame count: paint the last frame once more and keep that.
  if (wantShot && !screenshotTried_) {
    if (drawn_) {
      painter_->paint(list_, view_);
      capture();
    } else {
      screenshotError_ = "no frame was drawn";
      logError("Screenshot failed: " + screenshotError_);
    }
  }
  engine_.notifyQuit();
  return (wantShot && !screenshotWritten_) ? 1 : 0;
}

}  // namespace tc
