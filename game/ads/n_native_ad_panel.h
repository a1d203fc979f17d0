#pragma once
// A native ad panel: shows `loading` for four seconds of game time, then drops every timer of
// the application (the music's bar chain included) and asks for the native ad.
#include "tc/object.h"

class NNativeAdPanel : public tc::Component {
 public:
  static constexpr float kSeconds = 4;
  tc::Ref<tc::GameObject> loading;

  void start() override;
  void OnLoaded();
};
