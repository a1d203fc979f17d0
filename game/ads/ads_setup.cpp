/*
 * Builds the house networks, hands them to their wrappers and makes the manager last. A scene
 * listener then works per level: it adds a recorder that passes the board's loss to the manager,
 * and the free booster offer if the manager allows it. The two are linked through the settings,
 * since a recorded loss is what later lets the offer onto an ordinary level.
 */
#include "ads_setup.h"

#include "board_scene.h"
#include "extra_ads_settings.h"
#include "item_grid.h"
#include "n_ad_ads_manager.h"
#include "n_freeboost.h"
#include "n_mobile_ads.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "video_ad_manager.h"

namespace {

// Hears the level's loss, so the offer knows the levels the player found hard.
class LossRecorder : public tc::Component {
 public:
  int level = 0;
  void start() override {
    tc::GameObject* b = engine().find("Board");
    itemGrid* board = b ? b->getComponent<itemGrid>() : nullptr;
    if (!board) return;
    lost_ = board->events.levelLost.subscribe([this] {
      // The level is read when the loss fires, so the value assigned after addComponent is the one
      // recorded.
      if (NAdADSManager* m = NAdADSManager::of(engine())) m->LevelLost(level);
    });
  }

 private:
  tc::Subscription lost_;
};

}  // namespace

namespace ads {

AdSetup houseSetup(tc::Engine& engine, const HouseAdOptions& options) {
  AdSetup s;
  HouseAdOptions o = options;
  s.mobile = std::make_unique<HouseAdNetwork>(engine, "house", o);
  // Each network opens on a different card, so the player sees the whole set.
  o.seed = options.seed * 31 + 7;
  o.firstCard = options.firstCard + 1;
  s.video = std::make_unique<HouseAdNetwork>(engine, "house", o);
  // Seed 1 gives the three generators 1, 38 and 142; first card 0 gives them 0, 1 and 2.
  o.seed = options.seed * 131 + 11;
  o.firstCard = options.firstCard + 2;
  s.extra = std::make_unique<HouseAdNetwork>(engine, "house", o);
  return s;
}

NAdADSManager* install(tc::Engine& engine, AdSetup setup) {
  // Returning here also keeps the scene listener from being added twice, which would put two
  // recorders and two offers into a level.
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
  // This becomes the default that OffersOn falls back to. The manager's own offerAtLevelStart is a
  // separate switch: when set, the listener skips both OffersOn and the manners.
  manager->offerWithManners = setup.offerAtLevelStart;

  NFreeboost::RegisterPrefab(engine);
  tc::Engine* e = &engine;
  engine.addSceneLoadedListener([e](const std::string& name, int) {
    NAdADSManager* m = NAdADSManager::of(*e);
    if (!m || name != kPlaySceneName || !e->find("Board")) return;
    const int level = StageLoader::instance ? StageLoader::instance->Stage : 0;
    // Added before the offer is decided, so losses count even while offers are off or held back.
    e->createObject("LossRecorder")->addComponent<LossRecorder>()->level = level;
    if (!m->offerAtLevelStart) {
      if (!m->OffersOn()) return;
      if (const std::string why = m->OfferHeldBack(level); !why.empty()) {
        tc::logLine("Free booster offer held back: " + why);
        ++m->tally.offersHeld;
        return;
      }
    }
    e->createObject("FreeBoost")->addComponent<NFreeboost>()->level = level;
  });
  return manager;
}

}  // namespace ads
