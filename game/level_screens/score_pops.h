#pragma once
// "+score" floating up from where a group was cleared: the points of the pieces destroyed in
// one frame add up to one label at their middle, which rises and fades. A label still young
// takes the points that follow it (a breaker's sweep reads as one sum).
#include <vector>

#include "tc/object.h"
#include "tc/signal.h"
#include "tc/types.h"

class itemGrid;

class ScorePops : public tc::Component {
 public:
  static constexpr float kLifeSeconds = 0.9f;
  static constexpr float kMergeSeconds = 0.25f;
  static constexpr float kRise = 80;  // reference units over its life

  void Listen(itemGrid& grid);
  void lateUpdate() override;

 private:
  struct Pop {
    tc::Ref<tc::GameObject> label;
    tc::Vec3 from{};
    int points = 0;
    float age = 0;
  };
  void spawn(tc::Vec3 at, int points);
  std::vector<Pop> pops_;
  tc::Vec3 pendingSum_{};
  int pendingPieces_ = 0, pendingPoints_ = 0;
  tc::Subscription scored_;
};
