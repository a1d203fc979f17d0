/*
 * Builds three house networks, hands each to a wrapper component on an object kept across scene
 * loads, then creates the manager that routes requests to them. A scene listener adds the free
 * booster offer when a level opens with a board.
 */
#include "ads_setup.h"

#include "board_scene.h"
#include "extra_ads_settings.h"
#include "n_ad_ads_manager.h"
#include "n_freeboost.h"
#include "n_mobile_ads.h"
#include "tc/engine.h"
#include "video_ad_manager.h"

namespace ads {

AdSetup houseSetup(tc::Engine& engine, const HouseAdOptions& options) {
  AdSetup s;
  HouseAdOptions o = options;
  s.mobile = std::make_unique<HouseAdNetwork>(engine, "house", o);
  // Each network opens on a different card, so the player sees the whole set.
  o.seed = options.seed * 31 + 7;
  // With seed 1 and firstCard 0 the networks get seeds 1, 38 and 142 and cards 0, 1 and 2; a
  // number past the last card wraps round when the ad loads.
  o.firstCard = options.firstCard + 1;
  s.video = std::make_unique<HouseAdNetwork>(engine, "house", o);
  o.seed = options.seed * 131 + 11;
  o.firstCard = options.firstCard + 2;
  s.extra = std::make_unique<HouseAdNetwork>(engine, "house", o);
  return s;
}

NAdADSManager* install(tc::Engine& engine, AdSetup setup) {
  // Returning here also keeps a second scene listener from being added, which would put two offers
  // in a level.
  if (NAdADSManager* m = NAdADSManager::of(engine)) return m;
  auto keep = [&engine](const char* name) {
    tc::GameObject* go = engine.createObject(name);
    engine.dontDestroyOnLoad(go);
    return go;
  };
  keep("NMobileAds")->addComponent<NMobileAds>()->network = std::move(setup.mobile);
  keep(VideoAdManager::kObjectName)->addComponent<VideoAdManager>()->network = std::move(setup.video);
  keep("ExtraAdsSettings")->addComponent<ExtraAdsSettings>()->network = std::move(setup.extra);
  // Made last: its start initialises the wrappers above.
  tc::GameObject* holder = engine.createObject(NAdADSManager::kObjectName);
  auto* manager = holder->addComponent<NAdADSManager>();
  manager->interstitialsByDefault = setup.interstitialsByDefault;
  manager->offerAtLevelStart = setup.offerAtLevelStart;

  NFreeboost::RegisterPrefab(engine);
  tc::Engine* e = &engine;
  // Looks the manager up at each load instead of capturing it, since it may be gone or its offer
  // switched off by then.
  engine.addSceneLoadedListener([e](const std::string& name, int) {
    NAdADSManager* m = NAdADSManager::of(*e);
    if (!m || !m->offerAtLevelStart || name != kPlaySceneName || !e->find("Board")) return;
    e->createObject("FreeBoost")->addComponent<NFreeboost>();
  });
  return manager;
}

}  // namespace ads
