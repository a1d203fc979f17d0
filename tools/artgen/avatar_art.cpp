/*
 * Draws round 128 by 128 animal portraits from a table of face descriptions, and one trophy
 * picture. AvatarArt::writeAll paints a disc for each table row, clips to it, and then calls ears,
 * head and features in that order, each covering part of the one before. The Face row is all those
 * three steps know about the animal: they choose shapes by its enums and take colours from it.
 * Everything is laid out around the vertical line x = 64, with mirrored parts produced by a side
 * of -1 or 1.
 */
#include "avatar_art.h"

#include <cmath>
#include <string>
#include <utility>

#include "paint.h"

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
const Rgb kInk = {0.16, 0.13, 0.25};

enum class Ears { Round, Pointy, Long, None, Antenna, Tufts };
enum class Muzzle { Bear, Snout, Beak, Whiskers, Grille, Smile };

// Describes one portrait. Muzzle does more than choose the mouth: Grille also gives a box head,
// lit round eyes and no cheeks, and Beak raises the eyes by 2 pixels. Patches also turns Round
// ears solid dark.
struct Face {
  Rgb disc;
  Rgb fur;
  Rgb inner;  // ear insides, muzzle
  Ears ears;
  Muzzle muzzle;
  bool patches;  // dark patches round the eyes
};

// Fills a plain circle. It leaves its colour set in the context and the path empty, so an arc
// drawn next starts without a joining line.
void dot(cairo_t* cr, double x, double y, double r, Rgb c = kInk) {
  pathCircle(cr, x, y, r);
  setColour(cr, c);
  cairo_fill(cr);
}

void eye(cairo_t* cr, double x, double y) {
  dot(cr, x, y, 7.5);
  // The white glint sits up and to the left, matching the light on the disc.
  dot(cr, x - 2.5, y - 2.5, 2.6, {1, 1, 1});
}

// Must run before head, which hides the ears' inner ends. A Round ear's centre is about 45 pixels
// from the centre of the round head, less than their radii of 15 and 38 together, so the two
// overlap.
void ears(cairo_t* cr, const Face& f) {
  switch (f.ears) {
    case Ears::Round:
      for (double x : {34.0, 94.0}) {
        pathCircle(cr, x, 38, 15);
        fillGlossy(cr, f.patches ? kInk : f.fur, x, 38, 15, 3.5);
        if (!f.patches) dot(cr, x, 39, 7, f.inner);
      }
      break;
    case Ears::Pointy:
      for (int side : {-1, 1}) {
        // Adding side times an offset to 64 mirrors the shape: the outer tip lies at x 22 for side
        // -1 and at x 106 for side 1.
        pathRoundedPolygon(cr, {{64 + side * 14.0, 40}, {64 + side * 42.0, 14}, {64 + side * 40.0, 54}}, 4);
        fillGlossy(cr, f.fur, 64 + side * 34.0, 36, 20, 3.5);
        pathRoundedPolygon(cr, {{64 + side * 22.0, 40}, {64 + side * 38.0, 24}, {64 + side * 37.0, 48}}, 3);
        setColour(cr, f.inner);
        cairo_fill(cr);
      }
      break;
    case Ears::Long:
      for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, 64 + side * 17.0, 30);
        // The turn follows side, so both ears lean outwards at the top.
        cairo_rotate(cr, side * 0.18);
        cairo_scale(cr, 10, 26);
        pathCircle(cr, 0, 0, 1);
        // The path survives the restore but the scale does not, so the ellipse, 10 by 26 in
        // half-axes, gets an outline of even width.
        cairo_restore(cr);
        fillGlossy(cr, f.fur, 64 + side * 17.0, 30, 24, 3.5);
        cairo_save(cr);
        cairo_translate(cr, 64 + side * 17.0, 32);
        cairo_rotate(cr, side * 0.18);
        cairo_scale(cr, 5, 18);
        pathCircle(cr, 0, 0, 1);
        cairo_restore(cr);
        setColour(cr, f.inner);
        cairo_fill(cr);
      }
      break;
    case Ears::Antenna:
      setColour(cr, kInk);
      cairo_set_line_width(cr, 4);
      cairo_move_to(cr, 64, 36);
      cairo_line_to(cr, 64, 16);
      cairo_stroke(cr);
      pathCircle(cr, 64, 14, 7);
      fillGlossy(cr, hex(0xE8344A), 64, 14, 7, 3);
      break;
    case Ears::Tufts:
      for (int side : {-1, 1}) {
        pathRoundedPolygon(cr, {{64 + side * 18.0, 38}, {64 + side * 40.0, 22}, {64 + side * 36.0, 50}}, 3);
        fillGlossy(cr, darker(f.fur, 0.2), 64 + side * 32.0, 36, 16, 3);
      }
      break;
    case Ears::None:
      break;
  }
}

void head(cairo_t* cr, const Face& f) {
  if (f.muzzle == Muzzle::Grille) {
    pathRoundedRect(cr, 24, 36, 80, 72, 18);
    fillGlossy(cr, f.fur, 64, 72, 42, 4.5);
  } else {
    pathCircle(cr, 64, 72, 38);
    fillGlossy(cr, f.fur, 64, 72, 38, 4.5);
  }
  if (f.patches) {
    for (int side : {-1, 1}) {
      cairo_save(cr);
      cairo_translate(cr, 64 + side * 15.0, 66);
      // The turn is against side, so the patches lean together at the top and droop outwards.
      // Their centres, x 49 and 79 at y 66, are also where features puts the eyes.
      cairo_rotate(cr, side * -0.5);
      cairo_scale(cr, 11, 14);
      pathCircle(cr, 0, 0, 1);
      cairo_restore(cr);
      setColour(cr, kInk);
      cairo_fill(cr);
    }
  }
}

// Draws eyes, cheeks and muzzle over the finished head. Patches are tested before Grille, so a
// face with both would get the patch eyes.
void features(cairo_t* cr, const Face& f) {
  bool onPatch = f.patches;
  double ey = f.muzzle == Muzzle::Beak ? 62 : 64;
  if (onPatch) {
    dot(cr, 49, 66, 6, {1, 1, 1});
    dot(cr, 79, 66, 6, {1, 1, 1});
    dot(cr, 49, 66, 3.5);
    dot(cr, 79, 66, 3.5);
  } else if (f.muzzle == Muzzle::Grille) {
    for (double x : {47.0, 81.0}) {
      pathCircle(cr, x, 64, 11);
      fillOutlined(cr, hex(0x9BE7FF), kInk, 3);
      dot(cr, x, 64, 5);
    }
  } else {
    eye(cr, 49, ey);
    eye(cr, 79, ey);
  }
  // Cheeks.
  if (f.muzzle != Muzzle::Grille) {
    // The cheek colour is mixed from the fur, so the blush suits each animal.
    dot(cr, 38, 82, 6, mix(f.fur, hex(0xFF7A8A), 0.55));
    dot(cr, 90, 82, 6, mix(f.fur, hex(0xFF7A8A), 0.55));
  }
  // Sets the pen for the cases below; Smile strokes with it directly, while the others change
  // colour or width as they go.
  setColour(cr, kInk);
  cairo_set_line_width(cr, 3);
  switch (f.muzzle) {
    case Muzzle::Bear:
      cairo_save(cr);
      cairo_translate(cr, 64, 86);
      cairo_scale(cr, 17, 13);
      pathCircle(cr, 0, 0, 1);
      cairo_restore(cr);
      fillOutlined(cr, f.inner, kInk, 3);
      dot(cr, 64, 81, 5);
      setColour(cr, kInk);
      // With y growing downwards, angles from 0 to kPi run through the bottom of the circle, so
      // the arc smiles. The 0.35 trimmed at each end shortens the corners.
      cairo_arc(cr, 64, 86, 7, 0.35, kPi - 0.35);
      cairo_stroke(cr);
      break;
    case Muzzle::Snout:
      cairo_save(cr);
      cairo_translate(cr, 64, 86);
      cairo_scale(cr, 16, 11);
      pathCircle(cr, 0, 0, 1);
      cairo_restore(cr);
      fillOutlined(cr, f.inner, kInk, 3);
      dot(cr, 58, 86, 3);
      dot(cr, 70, 86, 3);
      break;
    case Muzzle::Beak:
      pathRoundedPolygon(cr, {{52, 78}, {76, 78}, {64, 96}}, 3);
      fillOutlined(cr, hex(0xFF9A1C), kInk, 3);
      break;
    case Muzzle::Whiskers:
      pathRoundedPolygon(cr, {{58, 80}, {70, 80}, {64, 87}}, 2);
      fillOutlined(cr, hex(0xFF7A8A), kInk, 2);
      setColour(cr, kInk);
      cairo_set_line_width(cr, 2);
      for (int side : {-1, 1})
        for (double dy : {-3.0, 3.0}) {
          // Each pair fans out: 3 pixels apart at the inner end (y 84.5 and 87.5) and 9 at the
          // outer end (y 79.5 and 88.5).
          cairo_move_to(cr, 64 + side * 12.0, 86 + dy / 2);
          cairo_line_to(cr, 64 + side * 30.0, 84 + dy * 1.5);
          cairo_stroke(cr);
        }
      cairo_set_line_width(cr, 3);
      cairo_arc(cr, 64, 88, 6, 0.4, kPi - 0.4);
      cairo_stroke(cr);
      break;
    case Muzzle::Grille:
      pathRoundedRect(cr, 44, 84, 40, 12, 4);
      fillOutlined(cr, hex(0xE6ECF2), kInk, 3);
      setColour(cr, kInk);
      cairo_set_line_width(cr, 2);
      for (double x : {54.0, 64.0, 74.0}) {
        cairo_move_to(cr, x, 84);
        cairo_line_to(cr, x, 96);
        cairo_stroke(cr);
      }
      break;
    case Muzzle::Smile:
      cairo_arc(cr, 64, 80, 12, 0.3, kPi - 0.3);
      cairo_stroke(cr);
      break;
  }
}

// The row number becomes the file name, so moving a row changes which animal a number such as
// avatars/3 shows. The array's size is kCount, and a row left out would be zero-filled rather than
// rejected.
const Face kFaces[AvatarArt::kCount] = {
    {hex(0x7EC8F5), hex(0xB0703A), hex(0xF0C89A), Ears::Round, Muzzle::Bear, false},       // teddy
    {hex(0xFFC06B), hex(0xF39A3B), hex(0xFFE1C0), Ears::Pointy, Muzzle::Whiskers, false},  // cat
    {hex(0xB9E58A), hex(0xF4F1EC), hex(0xFFB3C4), Ears::Long, Muzzle::Whiskers, false},    // bunny
    {hex(0xFFB3C4), hex(0x6BCB5A), hex(0xC9F0B0), Ears::None, Muzzle::Smile, false},       // frog
    {hex(0xFFE07A), hex(0xA9B8C8), hex(0xE6ECF2), Ears::Antenna, Muzzle::Grille, false},   // robot
    {hex(0x9FE0C8), hex(0xF7F7F7), hex(0xF7F7F7), Ears::Round, Muzzle::Bear, true},        // panda
    {hex(0xA8C6FF), hex(0xE8662A), hex(0xFFF1E0), Ears::Pointy, Muzzle::Snout, false},     // fox
    {hex(0xD7B8FF), hex(0xFFA7C0), hex(0xFF85A8), Ears::Pointy, Muzzle::Snout, false},     // piglet
    {hex(0xFF9E9E), hex(0xFFD233), hex(0xFFE98A), Ears::None, Muzzle::Beak, false},        // chick
    {hex(0xC4E9FF), hex(0x8A6A4E), hex(0xD9B48F), Ears::Tufts, Muzzle::Beak, false},       // owl
    {hex(0xFFD59E), hex(0x9AA3AE), hex(0xF0D4DC), Ears::Round, Muzzle::Whiskers, false},   // mouse
    {hex(0xB5F0E0), hex(0x9A4FDC), hex(0xE3C8FF), Ears::Long, Muzzle::Smile, false},       // plush monster
};

}  // namespace

// Writes one picture per table row and then the trophy, so a caller needs only this. Calling
// writeTrophy as well would list UI/trophy twice in the writer's entries.
void AvatarArt::writeAll(ArtWriter& out) {
  for (int i = 0; i < kCount; ++i) {
    const Face& f = kFaces[i];
    Canvas canvas(kSize, kSize);
    cairo_t* cr = canvas.cr();
    // The disc, lit from the top left like every piece.
    pathCircle(cr, 64, 64, 61);
    // The inner circle is off centre, up and to the left, which moves the bright spot there.
    cairo_pattern_t* g = cairo_pattern_create_radial(44, 40, 6, 64, 64, 64);
    cairo_pattern_add_color_stop_rgb(g, 0, lighter(f.disc, 0.45).r, lighter(f.disc, 0.45).g, lighter(f.disc, 0.45).b);
    cairo_pattern_add_color_stop_rgb(g, 1, darker(f.disc, 0.12).r, darker(f.disc, 0.12).g, darker(f.disc, 0.12).b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColour(cr, {1, 1, 1});
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Everything inside stays inside the disc.
    pathCircle(cr, 64, 64, 58);
    // The white rim is 5 wide around radius 61, so it starts at 58.5. Clipping at 58 keeps ears
    // and cheeks off it.
    cairo_clip(cr);
    cairo_save(cr);
    // Lowers the face by 6 pixels to leave room for ears. The round head then ends at y 116, still
    // inside the clip.
    cairo_translate(cr, 0, 6);
    ears(cr, f);
    head(cr, f);
    features(cr, f);
    cairo_restore(cr);
    // The clip was set before the save, so it still holds here; only the shift has been undone.
    drawSparkle(cr, 100, 26, 7, {1, 1, 1}, 0.9);
    out.write("avatars/" + std::to_string(i), canvas);
  }
  writeTrophy(out);
}

// Paints a badge disc, then the cup from back to front: handles, bowl, stem, base and star.
void AvatarArt::writeTrophy(ArtWriter& out) {
  Canvas canvas(kSize, kSize);
  cairo_t* cr = canvas.cr();
  pathCircle(cr, 64, 64, 60);
  fillGlossy(cr, hex(0x5B6CF0), 64, 64, 60, 4);
  const Rgb gold = hex(0xFFC83A);
  // Handles, then the cup over them.
  for (auto [colour, width] : {std::pair{outlineColour(), 12.0}, std::pair{darker(gold, 0.1), 6.0}}) {
    // The first pass strokes 12 wide in the outline colour, the second 6 wide in gold, which
    // leaves a 3 pixel dark edge on both sides of each handle.
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_arc(cr, 40, 50, 13, kPi * 0.5, kPi * 1.5);
    cairo_stroke(cr);
    cairo_arc(cr, 88, 50, 13, -kPi * 0.5, kPi * 0.5);
    cairo_stroke(cr);
  }
  pathRoundedPolygon(cr, {{36, 30}, {92, 30}, {84, 66}, {72, 78}, {56, 78}, {44, 66}}, 6);
  fillGlossy(cr, gold, 64, 50, 30, 4);
  pathRoundedRect(cr, 58, 76, 12, 14, 2);
  fillOutlined(cr, darker(gold, 0.15), outlineColour(), 3);
  pathRoundedRect(cr, 42, 88, 44, 14, 5);
  fillGlossy(cr, hex(0xB06A2A), 64, 95, 22, 3);
  pathStar(cr, 64, 50, 12, 5.5, 5, 1.5);
  setColour(cr, {1, 1, 1}, 0.9);
  cairo_fill(cr);
  out.write("UI/trophy", canvas);
}

}  // namespace artgen
