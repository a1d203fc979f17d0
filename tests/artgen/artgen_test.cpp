// Runs the placeholder art generator into a scratch folder and checks the
// pictures the board and its screens load by path.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lists picture paths with their sizes, runs the generator as a separate process, and reads the
// resulting PNGs back with cairo to compare sizes, pixels and opacity. The fixture runs the
// generator once and its tests share that one output folder read-only, so each of them first
// asserts the saved exit status. The two tests outside the fixture make their own scratch paths,
// because they need particular files in place before the generator starts.
struct Required {
  std::string path;
  int width;  // 0: any size
  int height;
};

// Lower-case words build the piece names under Prefabs/items, the capitalised ones the names under
// Effects. Paths are compared exactly, so the two spellings can't be merged.
const std::array<const char*, 6> kColourWords = {"blue", "green", "orange", "purple", "red", "yellow"};
const std::array<const char*, 6> kCapitalWords = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};

// The resource paths as the game's tables name them, written out here on
// purpose rather than taken from the generator.
std::vector<Required> requiredArt() {
  // Builds the whole list afresh on each call. A picture added to or renamed in the game's tables
  // has to be changed here by hand too, or the manifest test won't ask for it.
  std::vector<Required> r;
  auto add = [&](const std::string& p, int w, int h) { r.push_back({p, w, h}); };
  for (const char* c : kColourWords) {
    add(std::string("Prefabs/items/") + c + "box", 128, 128);
    for (const char* kind : {"_column", "_row", "_bomb", "_cross"})
      add(std::string("Prefabs/items/") + c + kind, 128, 128);
  }
  add("Prefabs/items/colorcone", 128, 128);

  const std::string items = "Prefabs/Collectable Items/";
  for (const char* name : {"breakable", "rocket_generic", "lego_box_generic", "toymine_generic", "Locked",
                           "column_row_breaker", "generic_bomb", "generic_cross"}) {
    add(items + name, 128, 128);
  }
  for (int n = 1; n <= 6; ++n) {
    add(items + "rocket_" + std::to_string(n), 128, 128);
    add(items + "toymine_" + std::to_string(n), 128, 128);
    add(items + "lego_box_" + std::to_string(n), 128, 128);
  }
  for (int n = 1; n <= 20; ++n) add(items + "toy_" + std::to_string(n), 128, 128);
  for (int n = 1; n <= 3; ++n) add(items + "waffle_" + std::to_string(n), 96, 96);
  add(items + "tumble_crate", 96, 64);

  for (const char* tile : {"LightTile", "DarkTile", "NoneTile"})
    add(std::string("Prefabs/Play/TileLayer/") + tile, 96, 96);
  add("Prefabs/Play/Mask", 96, 96);
  add("Prefabs/Play/Node", 96, 96);

  // Border names: side word, then one of three words toward each corner.
  struct Side {
    const char* folder;
    const char* self;
    // These words carry their own trailing underscore because a third word always follows. Those
    // in `third` end the name and have none.
    std::array<const char*, 3> second;
    std::array<const char*, 3> third;
    int w, h;
  };
  // Top and bottom pieces lie along a cell's horizontal edges, 136 wide and 40 high; left and
  // right pieces swap the two numbers.
  const Side sides[] = {
      {"TopBorder", "top_", {"left_bevel_", "top_", "left_corner_"}, {"right_bevel", "top", "right_corner"}, 136, 40},
      {"BottomBorder",
       "bottom_",
       {"left_bevel_", "bottom_", "left_corner_"},
       {"right_bevel", "bottom", "right_corner"},
       136,
       40},
      {"LeftBorder",
       "left_",
       {"top_bevel_", "left_", "top_corner_"},
       {"bottom_bevel", "left", "bottom_corner"},
       40,
       136},
      {"RightBorder",
       "right_",
       {"top_bevel_", "right_", "top_corner_"},
       {"bottom_bevel", "right", "bottom_corner"},
       40,
       136},
  };
  // Each side pairs its three second words with its three third words, nine pictures a side and 36
  // in all. For example "top_" + "left_bevel_" + "top" gives TopBorder/top_left_bevel_top.
  for (const Side& s : sides) {
    for (const char* a : s.second) {
      for (const char* b : s.third) {
        add(std::string("Prefabs/Play/TileLayer/") + s.folder + "/" + s.self + a + b, s.w, s.h);
      }
    }
  }

  std::vector<std::string> effects;
  for (const char* c : kCapitalWords) {
    effects.push_back(std::string("Effects/") + c + "box Explosion");
    effects.push_back(std::string("Effects/") + c + " Bomb Explosion");
    effects.push_back(std::string("Effects/") + c + " Striped");
  }
  for (const char* e :
       {"GlowStars", "Moves Ring", "breakable Explosion", "toymine Explosion", "Booster Active", "StarExplode"}) {
    effects.push_back(std::string("Effects/") + e);
  }
  for (int n = 1; n <= 6; ++n) {
    effects.push_back("Stripes/StripeAnim" + std::to_string(n));
    effects.push_back("Stripes/BigStripeAnim" + std::to_string(n));
  }
  // An effect is a picture of its own plus eight numbered frames in a folder of the same name:
  // Effects/GlowStars, then Effects/GlowStars/0 to Effects/GlowStars/7. Their sizes are left open,
  // so only presence and a readable PNG are checked.
  for (const std::string& e : effects) {
    add(e, 0, 0);
    for (int f = 0; f < 8; ++f) add(e + "/" + std::to_string(f), 0, 0);
  }

  add("Prefabs/Play/UI/StarGold", 128, 128);
  add("Prefabs/Map/Loading Image", 720, 1280);
  for (const char* ui : {"panel", "button_green", "button_blue", "button_red", "coin", "heart", "star_full",
                         "star_empty", "dim", "progress_back", "progress_fill", "close", "video"}) {
    add(std::string("UI/") + ui, 0, 0);
  }
  for (const char* b : {"single_breaker", "column_breaker", "row_breaker", "rainbow_breaker", "oven_breaker",
                        "begin_five_moves", "begin_rainbow_breaker", "begin_bomb_breaker"}) {
    add(std::string("UI/Boosters/") + b, 128, 128);
  }
  // Daily rewards and the lucky spin.
  add("Daily/day_box", 128, 128);
  add("Daily/day_box_today", 128, 128);
  add("Daily/stamp", 150, 150);
  add("Daily/coins_small", 110, 110);
  add("Daily/coins_medium", 110, 110);
  add("Daily/chest", 140, 140);
  add("Daily/button", 112, 112);
  add("LuckySpin/wheel", 540, 540);
  add("LuckySpin/pointer", 76, 96);
  add("LuckySpin/hub", 110, 110);
  add("LuckySpin/button", 112, 112);
  add("LuckySpin/label_x2", 62, 36);
  for (const char* coins : {"5", "10", "20", "30"}) add(std::string("LuckySpin/coins_") + coins, 110, 110);
  return r;
}

// Appending piece by piece sidesteps a false -Wrestrict of g++ 12 on "x" + s.
std::string quoted(const std::string& s) {
  // The quotes keep a path with spaces together as one shell argument.
  std::string q;
  q += '"';
  q += s;
  q += '"';
  return q;
}
std::string quoted(const fs::path& p) { return quoted(p.string()); }

// Runs the generator through the shell and returns what std::system gives. That is a wait status
// rather than the plain exit code, so callers should only compare it with 0.
int runGenerator(const std::string& args) {
  // The std::string wrapper picks the overload. A bare literal converts equally well to
  // std::string and fs::path, and the call would be ambiguous.
  std::string cmd = quoted(std::string(TC_ARTGEN_EXE));
  cmd += ' ';
  cmd += args;
  // Drops the error output, so the runs that are meant to fail don't clutter the test log.
  cmd += " 2>/dev/null";
  return std::system(cmd.c_str());
}

// Only names a folder and creates nothing. The process id keeps test processes running side by
// side apart; the tag separates the uses within one process.
fs::path scratchDir(const std::string& tag) {
  return fs::temp_directory_path() / ("tc-artgen-" + tag + "-" + std::to_string(::getpid()));
}

// A loaded PNG; `ok` is false when the file is missing or not a PNG.
struct Image {
  // On failure cairo returns an error surface, not null, so the status can be asked and the
  // destructor can run in either case.
  explicit Image(const fs::path& file) : surface(cairo_image_surface_create_from_png(file.c_str())) {}
  ~Image() { cairo_surface_destroy(surface); }
  // The struct owns its surface; a copy would destroy it a second time.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // Reads one 32-bit pixel with alpha in the top byte. Rows are `stride` bytes apart, which may be
  // more than width * 4. The image must be ok() and x, y inside it, as nothing is checked here.
  uint32_t pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  }
  // Alpha of 128 or more counts as opaque, so a faint antialiased edge or a light shadow stays out
  // of the silhouette.
  bool opaque(int x, int y) const { return (pixel(x, y) >> 24) > 127; }
  cairo_surface_t* surface;
};

// Share of pixels where two same-sized images differ, by colour or by mask.
double differingShare(const Image& a, const Image& b, bool maskOnly) {
  int differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      bool d = maskOnly ? a.opaque(x, y) != b.opaque(x, y) : a.pixel(x, y) != b.pixel(x, y);
      differ += d ? 1 : 0;
    }
  }
  return double(differ) / (a.width() * a.height());
}

class GeneratedArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = scratchDir("out");
    // Clears anything left under the same name, so a picture found later can only come from this
    // run. The folder isn't recreated, which leaves making it to the generator.
    fs::remove_all(dir_);
    status_ = runGenerator(quoted(dir_));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Turns a resource path into its file; slashes in the path become subfolders.
  static fs::path file(const std::string& path) { return dir_ / (path + ".png"); }

  static inline fs::path dir_;
  // Starts as a failure, so the tests can't pass on a status that was never set. Both members are
  // static because gtest makes a new fixture object for each test.
  static inline int status_ = -1;
};

TEST_F(GeneratedArt, EveryRequiredResourceIsAPngOfItsSizeAndListedInTheManifest) {
  ASSERT_EQ(status_, 0);
  std::set<std::string> manifest;
  std::ifstream in(dir_ / "art-manifest.txt");
  // One resource path per line, without ".png". The set folds repeated lines, so the count below
  // is 0 or 1.
  for (std::string line; std::getline(in, line);) manifest.insert(line);

  for (const Required& r : requiredArt()) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(manifest.count(r.path), 1u) << "not in the manifest";
    Image img(file(r.path));
    // ASSERT leaves the whole test: the first unreadable picture ends it, while a missing manifest
    // line or a wrong size is noted and the loop goes on.
    ASSERT_TRUE(img.ok()) << "missing or not a PNG";
    if (r.width != 0) {
      EXPECT_EQ(img.width(), r.width);
      EXPECT_EQ(img.height(), r.height);
    }
  }
  // And the manifest names nothing that is not on disk.
  for (const std::string& p : manifest) EXPECT_TRUE(fs::is_regular_file(file(p))) << p;
}

TEST_F(GeneratedArt, BreakersAndColoursAreToldApartWithoutColourVision) {
  ASSERT_EQ(status_, 0);
  for (const char* c : kColourWords) {
    Image plain(file(std::string("Prefabs/items/") + c + "box"));
    ASSERT_TRUE(plain.ok()) << c;
    std::vector<std::string> breakers;
    for (const char* kind : {"_column", "_row", "_bomb", "_cross"}) breakers.push_back(std::string(c) + kind);
    for (size_t k = 0; k < breakers.size(); ++k) {
      Image breaker(file("Prefabs/items/" + breakers[k]));
      ASSERT_TRUE(breaker.ok()) << breakers[k];
      // On a 128 by 128 piece, 4% is 655.36 of 16384 pixels, so at least 656 must differ.
      EXPECT_GT(differingShare(plain, breaker, false), 0.04) << breakers[k] << " looks like its plain piece";
      // Each breaker kind of one colour also differs from the others.
      for (size_t m = 0; m < k; ++m) {
        // Needs no ok() check: breakers below k were loaded and asserted in earlier passes of the
        // outer loop.
        Image other(file("Prefabs/items/" + breakers[m]));
        EXPECT_GT(differingShare(breaker, other, false), 0.04) << breakers[k] << " vs " << breakers[m];
      }
    }
  }
  // Silhouettes alone must separate the six colours.
  for (size_t a = 0; a < kColourWords.size(); ++a) {
    // Each of the six plain pieces was already asserted readable in the loop above. The 15 pairs
    // compare only opacity, and 5% of 16384 pixels means at least 820 must differ.
    Image first(file(std::string("Prefabs/items/") + kColourWords[a] + "box"));
    for (size_t b = a + 1; b < kColourWords.size(); ++b) {
      Image second(file(std::string("Prefabs/items/") + kColourWords[b] + "box"));
      EXPECT_GT(differingShare(first, second, true), 0.05)
          << kColourWords[a] << " and " << kColourWords[b] << " share a silhouette";
    }
  }
}

TEST_F(GeneratedArt, BoardPiecesHaveContentWhereTheBoardShowsThem) {
  ASSERT_EQ(status_, 0);
  // Playable tiles cover their cell edge to edge so the board has no seams;
  // the mask is opaque; holes and the node holder are invisible.
  for (const char* opaque :
       {"Prefabs/Play/TileLayer/LightTile", "Prefabs/Play/TileLayer/DarkTile", "Prefabs/Play/Mask"}) {
    Image img(file(opaque));
    ASSERT_TRUE(img.ok()) << opaque;
    // The four corners and the middle of a 96 by 96 tile, whose last row and column are 95.
    for (auto [x, y] : {std::pair{0, 0}, {95, 0}, {0, 95}, {95, 95}, {48, 48}}) {
      EXPECT_TRUE(img.opaque(x, y)) << opaque << " at " << x << "," << y;
    }
  }
  for (const char* clear : {"Prefabs/Play/TileLayer/NoneTile", "Prefabs/Play/Node"}) {
    Image img(file(clear));
    ASSERT_TRUE(img.ok()) << clear;
    EXPECT_FALSE(img.opaque(48, 48)) << clear;
  }
  // A straight border piece reaches both ends of its canvas' cell span so
  // neighbouring rails join; a corner piece stops short of the far end.
  Image straight(file("Prefabs/Play/TileLayer/TopBorder/top_top_top"));
  Image corner(file("Prefabs/Play/TileLayer/TopBorder/top_left_corner_right_corner"));
  ASSERT_TRUE(straight.ok());
  ASSERT_TRUE(corner.ok());
  // The canvas is 136 wide with its centre at x 68, and row 20 is half its height. A 96-pixel cell
  // then spans x 20 to 115, the two ends tested here.
  EXPECT_TRUE(straight.opaque(68 - 48, 20));
  EXPECT_TRUE(straight.opaque(68 + 47, 20));
  // x 8 lies in the 20-pixel margin outside the cell span. The straight piece must be clear there,
  // while the corner piece must be opaque at x 8 and at x 128 in the opposite margin.
  EXPECT_FALSE(straight.opaque(68 - 60, 20));
  EXPECT_TRUE(corner.opaque(68 - 60, 20));
  EXPECT_TRUE(corner.opaque(68 + 60, 20));
}

TEST(ArtGenerator, RerunRemovesOnlyItsOwnStaleImages) {
  fs::path dir = scratchDir("rerun");
  fs::remove_all(dir);
  fs::create_directories(dir / "Old");
  // An earlier run listed Old/stale; someone else put keep.png here.
  std::ofstream(dir / "art-manifest.txt") << "Old/stale\n";
  // The contents don't matter, only that the files exist. Each temporary stream closes at the end
  // of its statement, so everything is on disk before the generator starts.
  std::ofstream(dir / "Old" / "stale.png") << "x";
  std::ofstream(dir / "keep.png") << "x";
  ASSERT_EQ(runGenerator(quoted(dir)), 0);
  // The old manifest is what marks a file as the generator's own: stale.png was listed there and
  // isn't made any more, so it goes, while the unlisted keep.png stays.
  EXPECT_FALSE(fs::exists(dir / "Old" / "stale.png"));
  EXPECT_TRUE(fs::exists(dir / "keep.png"));
  EXPECT_TRUE(fs::exists(dir / "Prefabs" / "items" / "bluebox.png"));
  fs::remove_all(dir);
}

TEST(ArtGenerator, RefusesBadArgumentsAndUnwritableFolders) {
  EXPECT_NE(runGenerator(""), 0);
  EXPECT_NE(runGenerator("--no-such-option"), 0);
  // A regular file stands where the parent folder should be, so "out" can't be created under it
  // even by a user whom folder permissions don't stop.
  fs::path blocker = scratchDir("file");
  std::ofstream(blocker) << "not a folder";
  EXPECT_NE(runGenerator(quoted(blocker / "out")), 0);
  fs::remove(blocker);
}

}  // namespace
