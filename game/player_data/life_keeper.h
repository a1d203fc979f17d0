#pragma once
// Holds the lives for the whole run where no other long-lived object carries them: the first
// one in an engine stays across scene loads, later copies remove themselves.
#include "life_state.h"
#include "tc/object.h"

class LifeKeeper : public tc::Component, public LifeState, public LifeHolder {
 public:
  LifeState& Lives() override { return *this; }
  static tc::Ref<LifeKeeper> instance;

  void awake() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override {
    if (!inert_) LifeApplicationPause(paused);
  }
  void onApplicationQuit() override {
    if (!inert_) LifeApplicationQuit();
  }
  bool inert() const { return inert_; }

 private:
  bool inert_ = false;
};
