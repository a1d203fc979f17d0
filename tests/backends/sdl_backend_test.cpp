#include "tc/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine_demo.h"
#include "scenes.h"
#include "tc/components.h"
#include "tc/sdl/platform_paths.h"

// With a display around, SDL reaches the session bus, whose library keeps a buffer for
// the life of the process; the leak checker of the sanitizer build must not count it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace tc {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// SDL's dummy video driver: a real window object and software drawing with no display.
struct DummyVideo : ::testing::Test {
  ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tc_sdl_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

SdlOptions headlessWindow(int w = 450, int h = 800) {
  SdlOptions o;
  o.windowW = w;
  o.windowH = h;
  o.softwareRenderer = true;
  o.vsync = false;
  o.audio = false;
  return o;
}

void pngSize(const fs::path& file, uint32_t& w, uint32_t& h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24] = {};
  in.read(reinterpret_cast<char*>(b), 24);
  ASSERT_EQ(in.gcount(), 24);
  ASSERT_EQ(std::string(reinterpret_cast<char*>(b), 8), std::string("\x89PNG\r\n\x1a\n", 8));
  w = (uint32_t(b[16]) << 24) | (uint32_t(b[17]) << 16) | (uint32_t(b[18]) << 8) | b[19];
  h = (uint32_t(b[20]) << 24) | (uint32_t(b[21]) << 16) | (uint32_t(b[22]) << 8) | b[23];
}

void plainScene(Engine& e) {
  e.registerScene("Plain", [](Engine& en) {
    auto* cam = en.createObject("Main Camera")->addComponent<Camera>();
    cam->backgroundColor = Color::rgba8(10, 200, 30);
    auto* sr = en.createObject("Box")->addComponent<SpriteRenderer>();
    sr->sprite = Sprite::whole(Texture::solid(Color::rgba8(250, 20, 20)));
    sr->size = Vec2{2, 2};  // centred, 2 x 2 world units
  });
}

TEST_F(DummyVideo, ScreenshotIsAPngOfTheGameViewOnly) {
  Engine engine;
  plainScene(engine);
  SdlOptions o = headlessWindow(600, 800);  // wider than 9:16: bars left and right
  o.maxFrames = 3;
  o.screenshot = dir / "shot.png";
  SdlBackend backend(engine, o);
  std::string err;
  ASSERT_TRUE(backend.open(&err)) << err;
  EXPECT_EQ(engine.screenWidth(), 450);
  EXPECT_EQ(engine.screenHeight(), 800);
  engine.loadSceneNow("Plain");
  EXPECT_EQ(backend.run(), 0) << backend.screenshotError();
  EXPECT_EQ(engine.time().frameCount, 3);

  uint32_t w = 0, h = 0;
  pngSize(o.screenshot, w, h);
  EXPECT_EQ(w, 450u);
  EXPECT_EQ(h, 800u);
  SDL_Surface* png = IMG_Load(o.screenshot.string().c_str());
  ASSERT_TRUE(png) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  auto px = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(px(2, 2), (std::array<int, 3>{10, 200, 30}));      // the camera's background, not a bar
  EXPECT_EQ(px(225, 400), (std::array<int, 3>{250, 20, 20}));  // the sprite in the middle
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

TEST_F(DummyVideo, AScreenshotThatCanNotBeWrittenFailsTheRun) {
  Engine engine;
  plainScene(engine);
  SdlOptions o = headlessWindow();
  o.maxFrames = 2;
  o.screenshot = dir / "no such folder" / "shot.png";
  SdlBackend backend(engine, o);
  ASSERT_TRUE(backend.open());
  engine.loadSceneNow("Plain");
  EXPECT_EQ(backend.run(), 1);
  EXPECT_FALSE(backend.screenshotError().empty());
  EXPECT_FALSE(fs::exists(o.screenshot));
}

TEST_F(DummyVideo, QuitFromTheWindowStillWritesTheLastFrameAndEndsTheEngine) {
  Engine engine;
  plainScene(engine);
  SdlOptions o = headlessWindow();
  o.screenshot = dir / "quit.png";
  SdlBackend backend(engine, o);
  ASSERT_TRUE(backend.open());
  engine.loadSceneNow("Plain");
  backend.frame(1.0f / 60);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_EQ(backend.run(), 0);
  EXPECT_EQ(engine.time().frameCount, 1);  // the quit came before another frame
  EXPECT_TRUE(fs::exists(o.screenshot));
}

// The demo button through the whole windowed path: SDL events in, one click counted.
TEST_F(DummyVideo, OneTapOnTheDemoButtonCountsOneClick) {
  Engine engine;
  registerPrefabs(engine);
  registerScenes(engine);
  SdlBackend backend(engine, headlessWindow());
  ASSERT_TRUE(backend.open());
  engine.loadSceneNow(kEngineDemoScene);
  backend.frame(1.0f / 60);  // lay the canvas out

  GameObject* button = engine.find("Canvas/Button");
  GameObject* count = engine.find("Canvas/ClickCount");
  ASSERT_TRUE(button && count);
  const Vec2 at = engine.worldToScreen(button->transform().position());
  const float nx = at.x / 450, ny = at.y / 800;  // the window is exactly the view

  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = 1;
  f.tfinger.fingerId = 5;
  f.tfinger.x = nx;
  f.tfinger.y = ny;
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = static_cast<int>(at.x);
  m.button.y = static_cast<int>(at.y);
  push(f);
  push(m);
  ASSERT_TRUE(backend.pumpEvents());
  backend.frame(1.0f / 60);
  f.type = SDL_FINGERUP;
  m.type = SDL_MOUSEBUTTONUP;
  push(f);
  push(m);
  ASSERT_TRUE(backend.pumpEvents());
  backend.frame(1.0f / 60);
  for (int i = 0; i < 3; ++i) {
    backend.pumpEvents();
    backend.frame(1.0f / 60);
  }
  EXPECT_EQ(count->getComponent<Text>()->text, "Clicks: 1");
}

TEST_F(DummyVideo, FocusAndBackgroundPauseTheEngineOnce) {
  struct PauseLog : Component {
    std::vector<bool>* seen;
    explicit PauseLog(std::vector<bool>* s) : seen(s) {}
    void onApplicationPause(bool p) override { seen->push_back(p); }
  };
  std::vector<bool> seen;
  Engine engine;
  engine.registerScene("P", [&](Engine& e) { e.createObject("Log")->addComponent<PauseLog>(&seen); });
  SdlBackend backend(engine, headlessWindow());
  ASSERT_TRUE(backend.open());
  engine.loadSceneNow("P");

  auto push = [](Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  };
  // Going to the background: the filter pauses inside the push, before any further frame.
  push(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_EQ(seen, std::vector<bool>{true});
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  backend.pumpEvents();
  EXPECT_EQ(seen, std::vector<bool>{true});  // already paused: no second pause
  // Coming back.
  push(SDL_APP_DIDENTERFOREGROUND);
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  backend.pumpEvents();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // On a desktop only focus changes arrive.
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  backend.pumpEvents();
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  backend.pumpEvents();
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DummyVideo, TheSoundDeviceFeedsOnTheMixer) {
  Engine engine;
  SdlOptions o = headlessWindow();
  o.audio = true;
  SdlBackend backend(engine, o);
  ASSERT_TRUE(backend.open());
  backend.openAudio();
  if (!backend.hasAudioDevice()) GTEST_SKIP() << "SDL's dummy sound driver is not available";
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(static_cast<size_t>(kAudioRate) * 2 * 10, 0.1f);
  VoiceId v = engine.mixer().play(clip, {});
  // No frames run: only the device's callback can move the voice on.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (engine.mixer().position(v).value_or(0) <= 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(engine.mixer().position(v).value_or(0), 0.0);
}

// The save folder is the one the program names, under the system's per-user data folder.
TEST(PlatformPaths, TheSaveFolderIsNamedByTheProgram) {
  const fs::path home = fs::temp_directory_path() / ("tc_pref_" + std::to_string(::getpid()));
  ScopedEnv xdg("XDG_DATA_HOME", home.c_str());
  const fs::path dir = defaultDataDir("Tc Test Maker", "Tc Test Game");
  EXPECT_EQ(fs::path(dir).parent_path(), home / "Tc Test Maker" / "Tc Test Game") << dir;
  EXPECT_TRUE(fs::is_directory(dir));
  fs::remove_all(home);
}

}  // namespace
}  // namespace tc
