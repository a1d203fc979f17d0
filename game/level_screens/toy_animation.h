#pragma once
// A wobble for a toy picture of the interface: it swings between +range and -range degrees.
#include "tc/object.h"

class toyAnimation : public tc::Component {
 public:
  tc::Transform* tr = nullptr;  // the element's transform (this object's when left empty)
  float range = 10;             // degrees
  float Speed = 0.5f;           // degrees per frame
  float target = 0;             // z angle heading for

  void start() override;
  void update() override;
};
