// Laying labels out: where lines break, how far a label shrinks, and where it lands on screen.
// A monospaced stand-in font keeps the expected numbers readable: every character is half the
// pixel size wide and a line is the pixel size high.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tc/components.h"
#include "tc/draw_list.h"
#include "tc/engine.h"
#include "tc/text_field.h"
#include "tc/text_layout.h"

using namespace tc;

namespace {

struct Mono : TextMeasurer {
  LineSize line(std::string_view s, int px, bool) const override {
    return {static_cast<int>(decodeUtf8(s).size()) * px / 2, px};
  }
  int lineSkip(int px, bool) const override { return px + px / 4; }
};

using Lines = std::vector<std::string>;

TEST(TextLayout, LinesBreakAtSpacesAndCutOnlyWordsTooLongForTheBox) {
  const Mono m;
  struct Case {
    const char* text;
    int maxW;
    Lines lines;
  } cases[] = {
      {"Column Breaker", 140, {"Column Breaker"}},     // 14 characters of 10 px: fits exactly
      {"Column Breaker", 139, {"Column", "Breaker"}},  // one pixel less: breaks at the space
      {"a  b", 20, {"a", "b"}},                        // a run of spaces stays out of both lines
      {"Breakers", 30, {"Bre", "ake", "rs"}},          // one long word: cut between characters
      {"Zoë Ωmega", 30, {"Zoë", "Ωme", "ga"}},         // whole characters, never half a UTF-8 sequence
      {"one\ntwo three", 200, {"one", "two three"}},   // a newline always breaks
      {"x\n\ny", 200, {"x", "", "y"}},                 // and an empty line stays
      {"W", 1, {"W"}},                                 // nothing fits: one character anyway
      // Chinese and Japanese break between characters, but never before a closing mark.
      {"今日はいい天気です", 60, {"今日はいい天", "気です"}},
      {"ありがとう。またね", 50, {"ありがと", "う。またね"}},
      {"Level 10をクリア", 100, {"Level 10をク", "リア"}},
      {"「はい」です", 40, {"「はい」", "です"}},
      {"はい「いいえ」", 30, {"はい", "「いい", "え」"}},  // nor end one with an opening mark
      // A character as a player sees it stays whole: an emoji with its skin tone, a letter and its mark.
      {"👍🏽👍🏽👍🏽", 30, {"👍🏽", "👍🏽", "👍🏽"}},
      {"e\u0301e\u0301e\u0301", 30, {"e\u0301", "e\u0301", "e\u0301"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapLines(m, c.text, 20, false, c.maxW), c.lines) << c.text;
}

TEST(TextLayout, ALabelShrinksToTheLargestSizeThatFitsAndSaysWhenEvenTheSmallestDoesNot) {
  const Mono m;
  struct Case {
    const char* text;
    bool wrap;
    int boxW, boxH;
    int px;
    Lines lines;
    bool fits;
  } cases[] = {
      {"10000", false, 200, 60, 48, {"10000"}, true},                       // room to spare: as asked
      {"10000", false, 100, 60, 40, {"10000"}, true},                       // five characters in 100 px
      {"Column Breaker", false, 200, 60, 28, {"Column Breaker"}, true},     // one line, never broken
      {"Column Breaker", true, 200, 120, 48, {"Column", "Breaker"}, true},  // two lines fit the box
      {"Column Breaker", true, 200, 60, 28, {"Column Breaker"}, true},      // two would not: one, smaller
      {"10000", true, 100, 200, 40, {"10000"}, true},           // room for "100" over "00" at 48, but no word is cut
      {"Breakers", true, 30, 200, 12, {"Break", "ers"}, true},  // unless even the smallest size needs it
      {"a much longer sentence", false, 60, 60, 12, {"a much longer sentence"}, false},  // floor reached
  };
  for (const Case& c : cases) {
    TextFitRequest r;
    r.maxPx = 48;
    r.minPx = 12;
    r.wrap = c.wrap;
    r.boxW = c.boxW;
    r.boxH = c.boxH;
    const TextFit f = fitText(m, c.text, r);
    EXPECT_EQ(f.px, c.px) << c.text << " in " << c.boxW << "x" << c.boxH;
    EXPECT_EQ(f.lines, c.lines) << c.text;
    EXPECT_EQ(f.fits, c.fits) << c.text;
    if (c.fits) {
      EXPECT_LE(f.w, c.boxW) << c.text;
      EXPECT_LE(f.h, c.boxH) << c.text;
    }
  }
  // The outline ring counts: an outlined label takes a size smaller than a plain one.
  TextFitRequest plain;
  plain.maxPx = 48;
  plain.wrap = false;
  plain.boxW = 100;
  plain.boxH = 60;
  TextFitRequest ringed = plain;
  ringed.outlined = true;
  const TextFit a = fitText(m, "10000", plain), b = fitText(m, "10000", ringed);
  EXPECT_EQ(a.px, 40);
  EXPECT_LT(b.px, a.px);
  EXPECT_LE(b.w, 100);
  EXPECT_EQ(b.w, b.px * 5 / 2 + 2 * b.outline);
}

struct Screen {
  Engine e{{.screenW = 720, .screenH = 1280}};  // one reference unit is one pixel
  Text* label;
  Screen() {
    e.setTextMeasurer(std::make_shared<Mono>());
    GameObject* c = e.createObject("Main Camera");
    c->tag = "MainCamera";
    c->addComponent<Camera>()->orthographicSize = 6.4f;
    GameObject* canvas = e.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* go = e.createObject("Label", canvas);
    go->addComponent<UIRect>()->size = {200, 80};
    label = go->addComponent<Text>();
    label->fontSize = 40;
    label->wrap = false;
    label->text = "10000";
    e.frame(1.0f / 60);
  }
};

TEST(TextLayout, PaddingAlignmentAndTheDrawnCommandFollowThePlacement) {
  Screen s;
  s.label->padding = {50, 10};  // leaves 100 x 60 pixels in the middle of the screen
  s.label->alignment = TextAnchor::MiddleRight;
  TextPlacement p = s.label->placement();
  EXPECT_FLOAT_EQ(p.boxMin.x, 360 - 50);
  EXPECT_FLOAT_EQ(p.boxMax.x, 360 + 50);
  EXPECT_EQ(p.fit.px, 40);
  EXPECT_FLOAT_EQ(p.inkMax.x, 410);  // flush right in the padded box
  EXPECT_FLOAT_EQ(p.inkMin.x, 310);
  EXPECT_FLOAT_EQ(p.inkMin.y, 640 - 20);

  DrawList list;
  s.e.buildDrawList(list);
  ASSERT_EQ(list.commands.size(), 1u);
  const DrawCommand& c = list.commands[0];
  EXPECT_EQ(c.lines, Lines{"10000"});
  EXPECT_FLOAT_EQ(c.pixelSize, 40);
  EXPECT_FLOAT_EQ(c.inkMin.x, p.inkMin.x);

  // Without shrinking the size asked for stays, and the placement says it no longer fits.
  s.label->shrinkToFit = false;
  s.label->fontSize = 60;
  p = s.label->placement();
  EXPECT_EQ(p.fit.px, 60);
  EXPECT_FALSE(p.fit.fits);
  // Text changed after a layout is laid out again.
  s.label->shrinkToFit = true;
  s.label->text = "1";
  EXPECT_EQ(s.label->placement().fit.px, 60);
}

}  // namespace

// Backspace takes what a player sees as one character: an emoji with its skin tone or selector,
// a family of joined emoji, a flag; a letter alone otherwise.
TEST(TextField, EraseTakesOneCharacterAsSeen) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"Zoë", "Zo"},    {"a👍🏽", "a"}, {"a❤️", "a"},   {"a👨‍👩‍👧", "a"},
      {"a🇩🇪🇫🇷", "a🇩🇪"}, {"1️⃣", ""},    {"李小龍", "李小"}, {"שלום", "שלו"},
      {"", ""},         {"\xff", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextField::withoutLastChar(c.before), c.after) << c.before;
}
