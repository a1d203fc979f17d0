/*
 * Brings up the kit on the first start and fills the object pool for the scene it sits in. The
 * first start initializes the core, debugging and the transitioner. Each start then clears the
 * pool, makes loaders from the pool entries and hands them to the transitioner before starting
 * them.
 */
#include "core_kit/ox_app_start.h"

#include "core_kit/ox_core.h"
#include "core_kit/ox_loader.h"
#include "core_kit/ox_transitioner.h"
#include "tc/engine.h"
#include "tc/log.h"

void OxAppStart::start() {
  if (!OxCore::HasBeenInitialized()) {
    OxCore::Initialize();
    // Set before Initialize, because OxDebug::OnInitialize reads it to decide whether to build the
    // canvas.
    OxDebug::IsActive(debugMode);
    OxDebug::debugProfile = debugProfile;
    OxDebug::Initialize();
    const std::string model = transitionerModel.empty() ? "OxTransitioner" : transitionerModel;
    tc::GameObject* go = engine().instantiate(model);
    OxTransitioner* t = go ? go->getComponentInChildren<OxTransitioner>(true) : nullptr;
    if (go && !t) tc::logError("The transitioner model \"" + model + "\" has no OxTransitioner");
    OxCore::Singleton().Transitioner(t);
  }

  OxTransitioner* transitioner = OxCore::Singleton().Transitioner();
  OxPool& pool = OxPool::Singleton();
  pool.Clear();
  int loaders = 0;
  for (const auto& entry : poolObjects) {
    std::shared_ptr<OxLoader> loader = pool.AddPoolList(entry);
    if (!loader) continue;
    if (transitioner) transitioner->AddLoader(loader);
    loader->Start();
    ++loaders;
  }
  // Without a fade-out before this scene, the cover is put up at once to hide the loading. When
  // the state is already Out, the fade under way carries on by itself.
  if (loaders > 0 && transitioner && transitioner->fadeState != OxTransitioner::FadeType::Out) {
    transitioner->SetToOut();
    transitioner->OnSceneSwitched();
  }
}
