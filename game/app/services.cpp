#include "services.h"

#include "ads_setup.h"
#include "file_reminder_scheduler.h"
#include "map_scene_builder.h"
#include "n_nofi.h"
#include "options.h"
#include "systemd_reminder_scheduler.h"
#include "tc/engine.h"

namespace tc {

void installAdsAndReminders(Engine& engine, const AppOptions& o) {
  ads::HouseAdOptions house;
  house.seed = engine.random().seed() ^ 0xad5eedULL;
  // Driven sessions repeat themselves exactly: every load fills, and a level opens with the
  // free booster offer or an interstitial only when a script asks for it.
  if (o.driver) house.noFillChance = 0;
  ads::AdSetup setup = ads::houseSetup(engine, house);
  setup.interstitialsByDefault = !o.driver;
  setup.offerAtLevelStart = !o.driver;
  ads::install(engine, std::move(setup));

  // Timers of the user's session belong to the player's own profile only: a run on another data
  // folder, a pinned clock or headless keeps its reminders in its own file.
  std::unique_ptr<reminders::ReminderScheduler> scheduler;
  if (!o.headless && !o.dataDir && !o.clockUnixMs) {
    scheduler =
        reminders::makeDesktopScheduler(engine.dataDir(), reminders::userUnitFolder(), reminders::processRunner());
  } else {
    const auto file = engine.dataDir().empty() ? std::filesystem::path()
                                               : engine.dataDir() / reminders::FileReminderScheduler::kFileName;
    scheduler = std::make_unique<reminders::FileReminderScheduler>(file);
  }
  ReminderService::install(engine, std::move(scheduler));
  Engine* e = &engine;
  engine.addSceneLoadedListener([e](const std::string& name, int) {
    if (name == kMapSceneName && ReminderService::of(*e)) e->createObject("NNofi")->addComponent<NNofi>();
  });
}

}  // namespace tc
