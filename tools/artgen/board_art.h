#pragma once

#include <string>
#include <vector>

#include "art_writer.h"

namespace artgen {

// Cell backgrounds, the border pieces around the playable area, the clipping
// mask and the (invisible) node.
class BoardArt {
 public:
  // 100 pixels per world unit: a 0.96-unit cell is 96 pixels.
  static constexpr int kCell = 96;
  // Border pieces are centred on their placement point, 0.55 units out from
  // the tile centre; the long side covers the corner caps as well.
  static constexpr int kBorderLong = 136;
  static constexpr int kBorderShort = 40;

  enum class Side { Top, Bottom, Left, Right };
  enum class End { Straight, Corner, Bevel };

  struct BorderPiece {
    Side side;
    End first;
    End second;
    std::string name;
  };

  static void writeAll(ArtWriter& out);
  // Every piece name the board can ask for, per side.
  static std::vector<BorderPiece> borderPieces();
  static std::string folder(Side side);
  static void drawBorder(cairo_t* cr, const BorderPiece& piece);
  static void drawTile(cairo_t* cr, bool dark);
};

}  // namespace artgen
