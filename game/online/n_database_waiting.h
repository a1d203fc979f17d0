#pragma once
// The busy indicator screens show while a leaderboard request runs. It lives on a holder
// object "NWaiting" kept across scene loads, and hides itself at the latest 10 seconds after
// it was first shown, so a reply that never comes cannot leave the game covered.
#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/resources.h"

class NDatabaseWaiting : public tc::Component {
 public:
  static constexpr const char* kPrefabPath = "NDatabaseWaiting";
  static constexpr float kHideAfterSeconds = 10;

  static tc::Ref<tc::GameObject> parentObject;
  static tc::Ref<NDatabaseWaiting> _Singleton;

  tc::Ref<tc::GameObject> waiting;  // the indicator, while deployed

  // The live indicator; makes the holder on first use (in the current engine).
  static NDatabaseWaiting* Instance();

  void DeployWaiting();
  void ShowWaiting();
  void HideWaiting();
  bool hideScheduled() const { return hideRoutine_ != 0; }

  // A plain dimming layer with a "Loading..." line, used unless the game registered its own.
  static void registerDefaultPrefab(tc::Resources& resources, const char* path = kPrefabPath);

  void onDestroy() override;

 private:
  tc::Task hideLater();
  void stretchOverParent();
  tc::CoroutineId hideRoutine_ = 0;
};
