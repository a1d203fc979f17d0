#pragma once
// The background of one cell, and the border pieces around the playable area.
#include <string>
#include <vector>

#include "board_types.h"
#include "tc/object.h"

class Node;

class Tile : public tc::Component {
 public:
  TILE_TYPE type = TILE_TYPE::NONE;
  tc::Ref<Node> node;
  float borderPosition = 0.55f;

  bool NoTile() const { return type == TILE_TYPE::NONE || type == TILE_TYPE::PASS_THROUGH; }
  // The cell exists and can hold a piece.
  static bool TileNode(const Node* check);

  // Places this tile's border pieces: top, bottom, left, right.
  void SetBorder();
  void SetBorderTop();
  void SetBorderBottom();
  void SetBorderLeft();
  void SetBorderRight();

  // The piece name each side would get here ("top_left_corner_right_corner"); empty when that
  // side needs no border.
  std::string TopBorderName() const;
  std::string BottomBorderName() const;
  std::string LeftBorderName() const;
  std::string RightBorderName() const;

  // Every border resource the four folders must provide.
  static std::vector<std::string> AllBorderPaths();

 private:
  void placeBorder(const std::string& folder, const std::string& name, float dx, float dy);
};
