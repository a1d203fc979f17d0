#pragma once
// One scene change with its own fade, for a button to perform.
#include <string>

#include "tc/object.h"
#include "tc/types.h"

class SceneTransition : public tc::Component {
 public:
  std::string scene = "<Insert scene name>";
  float duration = 1;
  tc::Color color = tc::Color::black();

  void PerformTransition();
};
