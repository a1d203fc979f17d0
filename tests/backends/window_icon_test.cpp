// The window's icon as the desktop reads it: the _NET_WM_ICON property of the X window, made
// from the game's icon picture. Needs a display (xvfb-run -a).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tc/engine.h"
#include "tc/log.h"
#include "tc/sdl/sdl_backend.h"

// Last: Xlib's macros (None, Bool) would clash with the test framework's names.
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

// A real X display brings in client libraries that SDL loads and unloads again, whose kept
// buffers the leak checker can no longer name (as in the windowed program test, which runs with
// detect_leaks=0); our own window code is leak-checked in the dummy-driver tests.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace tc {
namespace {

namespace fs = std::filesystem;

// The property's CARDINALs: width, height, then ARGB pixels row by row; empty when unset.
std::vector<unsigned long> netWmIcon(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* d = info.info.x11.display;
  const Atom atom = XInternAtom(d, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(d, info.info.x11.window, atom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

struct WindowIcon : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("tc_icon_test_" + std::to_string(::getpid()));
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run -a to include this test)";
    fs::create_directories(dir / "Icon");
  }
  void TearDown() override { fs::remove_all(dir); }

  SdlOptions options() const {
    SdlOptions o;
    o.softwareRenderer = true;
    o.vsync = false;
    o.audio = false;
    return o;
  }
};

TEST_F(WindowIcon, TheWindowShowsTheGamesIcon) {
  // A 32 x 32 picture, opaque orange, where the game keeps its icon.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 140, 20, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "Icon/tumblecrate.png").c_str()), 0);
  SDL_FreeSurface(s);

  EngineConfig cfg;
  cfg.resourceRoots = {dir};
  Engine engine(std::move(cfg));
  SdlBackend backend(engine, options());
  std::string why;
  ASSERT_TRUE(backend.open(&why)) << why;
  const std::vector<unsigned long> icon = netWmIcon(backend.window());
  ASSERT_EQ(icon.size(), 2u + 32 * 32);
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);
  EXPECT_EQ(icon[2] & 0xffffffffUL, 0xfffa8c14UL);  // ARGB
}

TEST_F(WindowIcon, WithoutThePictureTheWindowOpensAndSaysWhy) {
  EngineConfig cfg;
  cfg.resourceRoots = {dir};
  Engine engine(std::move(cfg));
  LogCapture log;
  SdlBackend backend(engine, options());
  std::string why;
  ASSERT_TRUE(backend.open(&why)) << why;
  EXPECT_TRUE(netWmIcon(backend.window()).empty());
  EXPECT_TRUE(log.contains("No window icon: there is no picture Icon/tumblecrate")) << log.lines().size();
}

}  // namespace
}  // namespace tc
