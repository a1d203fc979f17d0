#pragma once
// The kit's root singleton: frame rate and screen sleep at start-up, and the scene transitioner.
#include <string>

#include "core_kit/ox_singleton.h"
#include "tc/object.h"

class OxTransitioner;

class OxCore : public OxSingleton<OxCore> {
 public:
  void OnInitialize() override;

  OxTransitioner* Transitioner() const { return _Transitioner.get(); }
  // Names the transitioner's object "Transitioner" and keeps it across scene loads.
  void Transitioner(OxTransitioner* transitioner);

  void FadeToScene(int sceneId);
  void FadeToScene(const std::string& sceneId);

 private:
  tc::Ref<OxTransitioner> _Transitioner;
};
