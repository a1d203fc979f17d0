/*
 * Drives the game without a player so that chosen screens can be brought up and inspected. A
 * Session owns one engine over an emptied data folder and moves it on in fixed frames; its methods
 * load a scene, press a button or open a popup, then run long enough for the result to settle. The
 * screen table pairs a name with a recipe of such calls. Each recipe begins with map(), menu() or
 * level(), because these make the start objects that the later steps rely on.
 */
#include "layout_screens.h"

#include <filesystem>

#include "account_kit.h"
#include "app.h"
#include "core_data.h"
#include "data_keys.h"
#include "date_time.h"
#include "game_bridge.h"
#include "house_ad_view.h"
#include "level_popups.h"
#include "map_scene.h"
#include "n_freeboost.h"
#include "n_profile_manager.h"
#include "n_review.h"
#include "options.h"
#include "play_scene.h"
#include "popup.h"
#include "r_ui_booster.h"
#include "r_ui_level_button.h"
#include "r_ui_level_popup.h"
#include "scenes.h"
#include "shell_scenes.h"
#include "stage_loader.h"
#include "tc/ui.h"

namespace layout {

// Three portrait windows share one shape (450/800, 720/1280 and 360/640 are all 0.5625) and differ
// in scale; the fourth is landscape.
const std::vector<WindowSize>& windowSizes() {
  static const std::vector<WindowSize> sizes = {{450, 800}, {720, 1280}, {360, 640}, {1280, 720}};
  return sizes;
}

// Deletes dataDir with everything in it, so pass a folder kept for this use; no save from an
// earlier session carries over. The step function holds this, so the Session must stay at the
// address where it was built.
Session::Session(const std::string& dataDir, WindowSize size, bool headless, bool scripted) : scripted_(scripted) {
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  tc::prepareScenes();
  tc::AppOptions o;
  o.dataDir = dataDir;
  o.seed = 7;
  o.headless = headless;
  o.size = std::pair{size.w, size.h};
  o.clockUnixMs = 1797019200000;  // a fixed day: the same countdowns in every run
  engine_ = std::make_unique<tc::Engine>(tc::makeEngineConfig(o));
  engine_->clock().pin(*o.clockUnixMs);
  tc::registerPrefabs(*engine_);
  tc::registerScenes(*engine_);
  step = [this] { engine_->frame(1.0f / 60); };
}

Session::~Session() = default;

// Counts game time, not real time: run(0.5f) is about 30 frames, as fast as they compute. Zero or
// less runs none.
void Session::run(float seconds) {
  for (float t = 0; t < seconds; t += 1.0f / 60) step();
}

// The scene loaders call this first, and may do so more than once in a session, so the scripted
// mark is set only if it is not there yet.
void Session::prepare() {
  driver_bridge::makeStartObjects(*engine_);
  if (scripted_ && !isScriptedRun(*engine_)) markScriptedRun(*engine_);
}

// Loads the same scene as map(), but saves no coins or lives and leaves up whatever greets a new
// player.
void Session::menu() {
  prepare();
  engine_->loadSceneNow("Map");
  run(1.5f);
}

// Loads the scene twice: the first pass comes before the save goes through CoreData, the second
// shows the saved values.
void Session::map(int coins, int lives) {
  prepare();
  engine_->loadSceneNow("Map");
  run(0.2f);
  CoreData::instance->SavePlayerCoin(coins);
  engine_->settings().setInt(DataKeys::stringLife, lives);
  // Saved as the present moment together with the lives, so no time away is on record when the
  // scene loads again.
  engine_->settings().setString(DataKeys::exit_date_time,
                                progression::formatGeneralDateTime(progression::nowLocalTicks(engine_->clock())));
  engine_->loadSceneNow("Map");  // the bars read what was just saved
  // The panel needs this time to appear before it is looked for. Back is pressed only if it is up,
  // since on a bare map the same key is what the "quit" screen uses.
  run(1.0f);
  // The daily reward greets a new player; the back key puts it away as a player would.
  if (tc::GameObject* daily = engine_->find("Canvas/DailyLogin/Panel"); daily && daily->activeInHierarchy()) back();
  run(0.5f);
}

// The stage is chosen and loaded before the play scene, which is given no level number of its own.
void Session::level(int number) {
  prepare();
  StageLoader::instance->Stage = number;
  StageLoader::instance->LoadLevel(false);
  engine_->loadSceneNow(kPlaySceneName);
  run(4.0f);  // the level's target popup shows and goes (and a new player's first page comes)
}

void Session::press(const std::string& buttonName) {
  for (tc::GameObject* go : engine_->uiDrawOrder())
    if (auto* b = go->getComponent<tc::Button>(); b && go->name == buttonName && b->isActiveAndEnabled()) {
      // Clicks the button directly, not through a point on the screen, so one lying under
      // something else still responds. The first enabled match in drawing order wins; with no
      // match nothing is clicked and the second still runs.
      b->click();
      break;
    }
  run(1.0f);
}

void Session::back() {
  engine_->input().backPressed = true;
  run(0.8f);
}

// The opener gets one frame of life before it is used. Its holder object is not removed here.
void Session::openPopup(const std::string& resourcePath) {
  tc::GameObject* holder = engine_->createObject("LayoutOpener");
  PopupOpener* opener = addPopupOpener(*holder, resourcePath);
  step();
  opener->OpenPopup();
  run(1.0f);
}

namespace {

// The level number is used as the child index as it stands, so the map must be loaded and have a
// level button at that index.
R_UILevel* levelButton(int level) {
  return MapScene::Instance->levels->transform().child(level)->getComponent<R_UILevel>();
}

// "tutorial-page" and "level-1" run the same steps; only the false at the end of the first sets
// them apart.
std::vector<Screen> makeScreens() {
  std::vector<Screen> s = {
      {"map", [](Session& x) { x.map(); }},
      {"map-level-100",
       [](Session& x) {
         x.map();
         if (tc::GameObject* view = x.engine().find("Canvas/ScrollView"))
           if (auto* scroll = view->getComponent<tc::ScrollRect>()) scroll->setVerticalNormalizedPosition(1);
         x.run(0.5f);
       }},
      {"coin-shop",
       [](Session& x) {
         x.map();
         MapScene::Instance->CoinButtonClick();
         x.run(1.0f);
       }},
      {"lives-full",
       [](Session& x) {
         // Same tap as in "lives-empty": only the saved lives differ, 5 here and 0 there.
         x.map(10000, 5);
         MapScene::Instance->LifeButtonClick();
         x.run(1.0f);
       }},
      {"lives-empty",
       [](Session& x) {
         x.map(10000, 0);
         MapScene::Instance->LifeButtonClick();
         x.run(1.0f);
       }},
      {"start-popup",
       [](Session& x) {
         x.map();
         levelButton(1)->LevelClick();
         x.run(1.0f);
       }},
      {"start-popup-100",  // the longest words of any level under its targets
       [](Session& x) {
         x.map();
         // No map button is tapped here, so the loader must hold level 100 before the popup opens.
         StageLoader::instance->Stage = 100;
         StageLoader::instance->LoadLevel(false);
         x.openPopup(R_UI_Level::resourcePath);
       }},
      {"daily-reward",
       [](Session& x) {
         x.map();
         x.press("DailyButton");
       }},
      {"wheel",
       [](Session& x) {
         x.map();
         x.press("WheelButton");
       }},
      {"leaderboard",
       [](Session& x) {
         x.map();
         x.press("LeaderboardButton");
       }},
      {"leaderboard-signed-out",  // why an account the server forgot was signed out, beside "Sign in"
       [](Session& x) {
         x.map();
         NProfileManager::signedOutNotice = AccountKit::kUnknownAccountText;
         x.press("LeaderboardButton");
       }},
      {"sign-in",
       [](Session& x) {
         x.map();
         x.press("LeaderboardButton");
         x.press("LoginButton");
       }},
      {"quit",
       [](Session& x) {
         x.map();
         x.back();
       }},
      {"menu", [](Session& x) { x.menu(); }, false},
      {"tutorial-page", [](Session& x) { x.level(1); }, false},
      {"review",
       [](Session& x) {
         x.menu();
         x.press("MenuPlayButton");
         x.run(1.0f);
         x.back();  // the daily reward that greets a new player on the map
         if (NReview::Instance) {
           NReview::Instance->isTest = true;  // shown now, not after the first few visits
           NReview::Instance->ShowRateUs();
         }
         x.run(1.0f);
       },
       false},
      {"level-1", [](Session& x) { x.level(1); }},
      {"level-10", [](Session& x) { x.level(10); }},
      {"pause",
       [](Session& x) {
         x.level(1);
         x.back();
       }},
      {"leave",
       [](Session& x) {
         x.level(1);
         x.back();
         // This button is looked for after back() has brought up the pause screen, so the order
         // matters.
         x.press("MapButton");
       }},
      {"settings",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kSettings);
       }},
      {"win",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kWin);
         x.run(3.0f);  // its stars and buttons come in
       }},
      {"lose",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kLose);
       }},
      {"notice-plus-5",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kPlus5Moves);
       }},
      {"notice-targets-done",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kCompleted);
       }},
      {"notice-no-moves",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kNoMatches);
       }},
      {"praise-excellent",
       [](Session& x) {
         x.level(1);
         x.openPopup(level_popups::kExcellent);
       }},
      {"free-booster",
       [](Session& x) {
         x.level(1);
         // The prefab is registered first so that the opener can find it by its path.
         NFreeboost::RegisterPrefab(x.engine());
         x.openPopup(NFreeboost::kPopupPrefab);
       }},
      {"house-ad-wheel",
       [](Session& x) {
         x.map();
         // The three interstitial screens differ only in the number passed: 0, 1 or 2.
         ads::HouseAdView::open(x.engine(), ads::AdFormat::Interstitial, 0, {}, nullptr);
         x.run(0.5f);
       }},
      {"house-ad-daily",
       [](Session& x) {
         x.map();
         ads::HouseAdView::open(x.engine(), ads::AdFormat::Interstitial, 1, {}, nullptr);
         x.run(0.5f);
       }},
      {"house-ad-level",
       [](Session& x) {
         x.map();
         ads::HouseAdView::open(x.engine(), ads::AdFormat::Interstitial, 2, {}, nullptr);
         x.run(0.5f);
       }},
      {"house-ad-rewarded",  // its countdown to the reward
       [](Session& x) {
         x.level(1);
         ads::HouseAdView::open(x.engine(), ads::AdFormat::Rewarded, 2, {}, nullptr);
         x.run(0.5f);
       }},
      {"not-enough-coins",  // the coin shop over the lose popup, as "+5 Moves" opens it with no coins
       [](Session& x) {
         x.level(1);
         // Coins are emptied before the button is pressed, as that is what leads to the shop.
         CoreData::instance->SavePlayerCoin(0);
         x.openPopup(level_popups::kLose);
         x.press("KeepButton");
       }},
  };
  // Both ends are included, so each value between these two enumerators must be a booster with a
  // title and a popup.
  for (int t = static_cast<int>(BOOSTER_TYPE::SINGLE_BREAKER); t <= static_cast<int>(BOOSTER_TYPE::BEGIN_BOMB_BREAKER);
       ++t) {
    const auto type = static_cast<BOOSTER_TYPE>(t);
    std::string name = std::string("shop-") + R_UI_Booster::Title(type);
    // A title such as "Big Bomb" would give "shop-big-bomb". The cast to unsigned char keeps
    // tolower defined for negative chars.
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The type is captured by value because the recipe runs long after the loop has ended.
    s.push_back({name, [type](Session& x) {
                   x.map();
                   x.openPopup(R_UI_Booster::ResourcePath(type));
                 }});
  }
  return s;
}

}  // namespace

// Built once, on the first call; the reference stays good until the program ends.
const std::vector<Screen>& screens() {
  static const std::vector<Screen> all = makeScreens();
  return all;
}

}  // namespace layout
