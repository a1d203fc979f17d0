/*
 * Works out which border pieces surround the playable area and places them as children of a tile.
 * Each side goes through a name method, which looks at the neighbouring cells and returns a piece
 * name or an empty string, and then through placeBorder, which creates that piece. Names depend on
 * the neighbours' tile types, so those must be set before SetBorder runs.
 */
#include "tile.h"

#include "configuration.h"
#include "node.h"
#include "tc/engine.h"

// A null neighbour, as well as a node without a tile, counts as not playable, so callers can pass
// neighbours unchecked.
bool Tile::TileNode(const Node* check) {
  if (!check) return false;
  const Tile* t = check->tile.get();
  return t && (t->type == TILE_TYPE::LIGHT_TILE || t->type == TILE_TYPE::DARD_TILE);
}

namespace {

// side + toward the first corner + toward the second corner, e.g. "top_" "left_bevel_" "top".
std::string borderName(const std::string& side, const std::string& first, const std::string& second, bool diag1,
                       bool side1, bool diag2, bool side2) {
  // The diagonal is tested first and hides the side neighbour: a bevel wins even when both are
  // playable. For "top" with only the left neighbour playable, a is "top_" and b is
  // "right_corner", giving "top_top_right_corner".
  std::string a = diag1 ? first + "_bevel_" : side1 ? side + "_" : first + "_corner_";
  std::string b = diag2 ? second + "_bevel" : side2 ? side : second + "_corner";
  return side + "_" + a + b;
}

bool playableHere(const Tile& t) {
  Node* n = t.node.get();
  return n && Tile::TileNode(n);
}

}  // namespace

// The playableHere test must come first, since it also stops a null n from being dereferenced. A
// playable cell above means the two tiles join, so no border is needed.
std::string Tile::TopBorderName() const {
  Node* n = node.get();
  if (!playableHere(*this) || TileNode(n->TopNeighbor())) return "";
  return borderName("top", "left", "right", TileNode(n->TopLeftNeighbor()), TileNode(n->LeftNeighbor()),
                    TileNode(n->TopRightNeighbor()), TileNode(n->RightNeighbor()));
}

std::string Tile::BottomBorderName() const {
  Node* n = node.get();
  if (!playableHere(*this) || TileNode(n->BottomNeighbor())) return "";
  return borderName("bottom", "left", "right", TileNode(n->BottomLeftNeighbor()), TileNode(n->LeftNeighbor()),
                    TileNode(n->BottomRightNeighbor()), TileNode(n->RightNeighbor()));
}

std::string Tile::LeftBorderName() const {
  Node* n = node.get();
  if (!playableHere(*this) || TileNode(n->LeftNeighbor())) return "";
  return borderName("left", "top", "bottom", TileNode(n->TopLeftNeighbor()), TileNode(n->TopNeighbor()),
                    TileNode(n->BottomLeftNeighbor()), TileNode(n->BottomNeighbor()));
}

std::string Tile::RightBorderName() const {
  Node* n = node.get();
  if (!playableHere(*this) || TileNode(n->RightNeighbor())) return "";
  return borderName("right", "top", "bottom", TileNode(n->TopRightNeighbor()), TileNode(n->TopNeighbor()),
                    TileNode(n->BottomRightNeighbor()), TileNode(n->BottomNeighbor()));
}

void Tile::SetBorder() {
  SetBorderTop();
  SetBorderBottom();
  SetBorderLeft();
  SetBorderRight();
}

void Tile::SetBorderTop() { placeBorder(Configuration::TileBorderTop(), TopBorderName(), 0, borderPosition); }
void Tile::SetBorderBottom() { placeBorder(Configuration::TileBorderBottom(), BottomBorderName(), 0, -borderPosition); }
void Tile::SetBorderLeft() { placeBorder(Configuration::TileBorderLeft(), LeftBorderName(), -borderPosition, 0); }
void Tile::SetBorderRight() { placeBorder(Configuration::TileBorderRight(), RightBorderName(), borderPosition, 0); }

// The folder and name are joined without a separator, so the folder string must bring its own. The
// offset is added to the tile's position and leaves z unchanged.
void Tile::placeBorder(const std::string& folder, const std::string& name, float dx, float dy) {
  if (name.empty()) return;
  tc::GameObject* go = engine().instantiate(folder + name, gameObject());
  if (!go) return;
  go->name = name;
  go->transform().setPosition(transform().position() + tc::Vec3(dx, dy, 0));
}

std::vector<std::string> Tile::AllBorderPaths() {
  struct Side {
    std::string folder, side, first, second;
  };
  const Side sides[] = {{Configuration::TileBorderTop(), "top", "left", "right"},
                        {Configuration::TileBorderBottom(), "bottom", "left", "right"},
                        {Configuration::TileBorderLeft(), "left", "top", "bottom"},
                        {Configuration::TileBorderRight(), "right", "top", "bottom"}};
  // Index 0 stands for bevel, 1 for straight and 2 for corner at each end, so four sides give 4 *
  // 9 = 36 paths.
  std::vector<std::string> out;
  for (auto& s : sides)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        out.push_back(s.folder + borderName(s.side, s.first, s.second, a == 0, a == 1, b == 0, b == 1));
  return out;
}
