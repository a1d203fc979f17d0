#pragma once
// The particle-effects pool: hands out the next free instance of an effect by resource path;
// the caller places it. An instance is free again once its flipbook has played. The pool
// belongs to the play scene and ends with it.
#include <map>
#include <string>
#include <vector>

#include "tc/object.h"

class EffectPool : public tc::Component {
 public:
  static tc::Ref<EffectPool> instance;
  float effectLife = 0.6f;

  void awake() override;
  void onDestroy() override;

  // An active instance of the effect at `path`, restarted; null when no such prefab exists.
  tc::GameObject* GetNew(const std::string& path);
  // Instances made so far for `path` (free or in use).
  size_t instances(const std::string& path) const;

  // From the scene's pool when there is one; null otherwise (the effect is simply not shown).
  static tc::GameObject* Spawn(const std::string& path, tc::Vec3 worldPosition);

 private:
  std::map<std::string, std::vector<tc::Ref<tc::GameObject>>> lists_;
};
