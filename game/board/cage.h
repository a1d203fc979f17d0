#pragma once
// A cage over the piece of a cell: the piece stays put until the cage is broken.
#include "board_types.h"
#include "tc/object.h"

class Node;

class Cage : public tc::Component {
 public:
  LOCK_TYPE type = LOCK_TYPE::NONE;
  tc::Ref<Node> node;
};
