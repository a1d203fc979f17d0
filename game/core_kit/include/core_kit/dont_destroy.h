#pragma once
// Keeps its object across scene loads once its scene starts.
#include "tc/engine.h"

class DontDestroy : public tc::Component {
 public:
  void start() override { engine().dontDestroyOnLoad(gameObject()); }
};
