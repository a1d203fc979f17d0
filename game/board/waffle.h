#pragma once
// The waffle layer of a cell: 1 to 3 layers under the piece.
#include "board_types.h"
#include "tc/object.h"

class Node;

class Waffle : public tc::Component {
 public:
  WAFFLE_TYPE type = WAFFLE_TYPE::NONE;
  tc::Ref<Node> node;
};
