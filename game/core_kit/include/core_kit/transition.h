#pragma once
// The colour fade between scenes: a cover of one colour fades in over half the duration, the
// scene switches, and the cover fades out over the other half, with a loading picture on top.
#include <string>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/types.h"

class Transition : public tc::Component {
 public:
  // The latest fade's overlay canvas and colour cover.
  static inline tc::Ref<tc::GameObject> m_canvas;
  static inline tc::Ref<tc::GameObject> m_overlay;

  static constexpr int kCanvasSortingOrder = 31000;
  static constexpr const char* kLoadingImagePath = "Prefabs/Map/Loading Image";

  static void LoadLevel(const std::string& level, float duration, tc::Color color);

  void awake() override;
  tc::Task RunFade(std::string level, float duration, tc::Color color);

 private:
  void setAlpha(float coverAlpha, float pictureAlpha);
  // Each fade keeps its own canvas and cover, so two fades started close together do not
  // tear down each other's.
  tc::Ref<tc::GameObject> canvas_;
  tc::Ref<tc::GameObject> overlay_;
  tc::Ref<tc::GameObject> picture_;
};
