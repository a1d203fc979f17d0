#pragma once
// What plays where: the map asks for one of its pieces, a level for the set music, whose tense
// layer comes in while `isTense` holds (few moves left) and leaves again when it stops holding.
#include <functional>

#include "tc/object.h"

class MapMusic : public tc::Component {
 public:
  void start() override;
};

class LevelMusic : public tc::Component {
 public:
  std::function<bool()> isTense;
  void start() override;
  void update() override;

 private:
  bool tense_ = false;
};
