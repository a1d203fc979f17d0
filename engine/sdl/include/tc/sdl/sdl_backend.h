#pragma once
// The windowed backend: an SDL2 window with the 9:16 game view letterboxed inside it,
// SDL_Renderer drawing, mouse and touch as the primary pointer, and a sound device
// that pulls from the engine's mixer.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tc/draw_list.h"
#include "tc/engine.h"
#include "tc/sdl/draw_list_painter.h"
#include "tc/sdl/event_translator.h"
#include "tc/sdl/letterbox.h"

namespace tc {

struct SdlOptions {
  int64_t maxFrames = 0;             // 0: run until quit
  std::filesystem::path screenshot;  // written from the last drawn frame when set
  int windowW = 450, windowH = 800;
  std::string title = "Tumblecrate";
  std::string iconResource = "Icon/tumblecrate";  // a PNG resource; empty: no window icon
  bool vsync = true;
  bool audio = true;
  bool softwareRenderer = false;  // tests and machines without a GPU
};

class SdlBackend {
 public:
  SdlBackend(Engine& engine, SdlOptions options = {});
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Starts SDL, opens the window and renderer, and tells the engine its screen size.
  // False with a reason when there is no window to be had, or none that anyone would see (SDL
  // drawing off screen for want of a display, unless SDL_VIDEODRIVER asked for that).
  bool open(std::string* error = nullptr);
  // Opens the sound device (run() does it after the first frame when options.audio is on).
  // Without one the mixer just advances with the frames.
  void openAudio();
  // Runs frames until quit or maxFrames, then ends the engine (notifyQuit).
  // 0 on success; 1 when the screenshot was asked for and could not be written.
  int run();

  // The parts of one frame, for tests that drive the backend themselves.
  // Returns false once the window was closed or the system asked to quit.
  bool pumpEvents();
  void frame(float unscaledDt, bool captureScreenshot = false);

  const Letterbox& view() const { return view_; }
  bool hasAudioDevice() const { return audio_ != 0; }
  bool screenshotWritten() const { return screenshotWritten_; }
  const std::string& screenshotError() const { return screenshotError_; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  DrawListPainter& painter() { return *painter_; }
  const DrawList& lastDrawList() const { return list_; }

 private:
  static void audioCallback(void* self, Uint8* stream, int len);
  void updateView();
  void setIcon();
  void capture();
  void close();

  Engine& engine_;
  SdlOptions opt_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  bool audioTried_ = false;
  std::unique_ptr<DrawListPainter> painter_;
  EventTranslator events_;
  PauseGate pause_;
  Letterbox view_;
  DrawList list_;
  bool quit_ = false;
  bool neverSleeps_ = false;
  double silentFrames_ = 0;  // fractional mixer frames owed when there is no sound device
  bool drawn_ = false;
  bool textActive_ = true;  // SDL starts with text entry on; the first frame turns it off
  bool screenshotTried_ = false;
  bool screenshotWritten_ = false;
  std::string screenshotError_;
};

}  // namespace tc
