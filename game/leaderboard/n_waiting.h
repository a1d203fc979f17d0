#pragma once
// The general busy indicator: like the server's (NDatabaseWaiting) on the same holder object
// "NWaiting", but made once from the resource "Waiting" and only switched off when hidden.
#include "tc/coroutine.h"
#include "tc/object.h"

class NWaiting : public tc::Component {
 public:
  static constexpr const char* kPrefabPath = "Waiting";
  static constexpr float kHideAfterSeconds = 10;
  static NWaiting* Instance();

  tc::Ref<tc::GameObject> waiting;
  void DeployWaiting();
  void ShowWaiting();
  void HideWaiting();
  bool hideScheduled() const { return hideRoutine_ != 0; }

 private:
  tc::Task hideLater();
  tc::CoroutineId hideRoutine_ = 0;
};
