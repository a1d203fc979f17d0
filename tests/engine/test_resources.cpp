// Resource look-ups answered from the listing made when a root is added.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tc/resources.h"
#include "tc/texture.h"

namespace fs = std::filesystem;

namespace {

void writePng(const fs::path& file, uint8_t w, uint8_t h) {
  fs::create_directories(file.parent_path());
  const uint8_t bytes[24] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                             'I',  'H', 'D', 'R', 0,    0,    0,    w,    0, 0, 0, h};
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

struct TempRoots {
  fs::path base = fs::temp_directory_path() / ("tc-resources-" + std::to_string(::getpid()));
  fs::path a = base / "a", b = base / "b";
  TempRoots() { fs::remove_all(base); }
  ~TempRoots() { fs::remove_all(base); }
};

}  // namespace

TEST(Resources, ListedRootsAnswerAsTheFileSystemWouldInRootOrder) {
  TempRoots t;
  writePng(t.a / "Prefabs/items/red.png", 8, 4);
  writeText(t.a / "Levels/1.json", "{\"from\":\"a\"}");
  writePng(t.b / "Prefabs/items/red.png", 2, 2);  // hidden by the first root's
  writePng(t.b / "Prefabs/items/blue.png", 16, 9);
  writeText(t.b / "Levels/1.txt", "b");
  writeText(t.a / "notes", "plain");
  fs::create_directories(t.a / "Prefabs/items/folder.png");  // a folder is not a picture
  writeText(t.base / "outside.json", "{}");

  tc::Resources r;
  r.addRoot(t.a);
  r.addRoot(t.b.string() + "/");  // a trailing slash names the same folder

  auto red = r.sprite("Prefabs/items/red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->texture->file(), t.a / "Prefabs/items/red.png");
  EXPECT_EQ(red->texture->width(), 8);
  EXPECT_EQ(red->texture->height(), 4);
  auto blue = r.sprite("Prefabs/items/blue");
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->texture->file(), t.b / "Prefabs/items/blue.png");
  EXPECT_EQ(blue->texture->width(), 16);
  EXPECT_EQ(blue->texture->height(), 9);

  EXPECT_EQ(r.text("Levels/1").value_or(""), "{\"from\":\"a\"}");  // extensions in the order asked
  EXPECT_EQ(r.text("notes").value_or(""), "plain");
  EXPECT_FALSE(r.sprite("Prefabs/items/green"));
  EXPECT_FALSE(r.sprite("Prefabs/items/folder"));
  EXPECT_FALSE(r.locate("Prefabs/items", {""}));
  // Spellings the listing does not use go to the file system, and still never climb out.
  EXPECT_EQ(r.locate("./Prefabs/items/red", {".png"}).value_or(""), t.a.string() + "/./Prefabs/items/red.png");
  EXPECT_FALSE(r.locate("../outside", {".json"}));
  EXPECT_FALSE(r.locate("Prefabs/../../outside", {".json"}));
}

TEST(Resources, ARootMadeAnewIsListedAgainAndAnotherEngineSharesTheListing) {
  TempRoots t;
  writePng(t.a / "Prefabs/one.png", 3, 3);
  {
    tc::Resources first;
    first.addRoot(t.a);
    ASSERT_TRUE(first.sprite("Prefabs/one"));
    tc::Resources second;  // the same folder, unchanged: the same answers
    second.addRoot(t.a);
    auto one = second.sprite("Prefabs/one");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->texture->width(), 3);
  }
  fs::remove_all(t.a);
  writePng(t.a / "Prefabs/two.png", 5, 7);
  writePng(t.a / "Prefabs/one.png", 6, 6);
  tc::Resources later;
  later.addRoot(t.a);
  auto two = later.sprite("Prefabs/two");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->texture->height(), 7);
  auto one = later.sprite("Prefabs/one");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->texture->width(), 6);  // its size read from the new file

  tc::Resources missing;  // a root that does not exist answers nothing, and is listed once it does
  missing.addRoot(t.base / "none");
  EXPECT_FALSE(missing.sprite("Prefabs/one"));
  writePng(t.base / "none/Prefabs/one.png", 1, 1);
  tc::Resources found;
  found.addRoot(t.base / "none");
  EXPECT_TRUE(found.sprite("Prefabs/one"));
}
