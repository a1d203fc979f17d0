#pragma once
// Tunables, resource paths and the values handed between scenes. One instance lives for the
// whole run; a copy placed in a later scene removes itself.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board_types.h"
#include "data_keys.h"
#include "life_state.h"
#include "rules_settings.h"
#include "tc/object.h"

// The key strings of the player data (DataKeys) are the configuration's names as well:
// Configuration::player_coin.
class Configuration : public tc::Component, public DataKeys, public LifeHolder {
 public:
  static tc::Ref<Configuration> instance;

  // --- tunables, in declaration order (values come from the tunables file)
  float swapTime = 0.2f;
  float destroyTime = 0.25f;
  float dropTime = 0.08f;
  float changingTime = 0.3f;
  float hintDelay = 5.0f;
  int scoreItem = 10;
  int finishedScoreItem = 50;
  int bonus1Star = 10;
  int bonus2Star = 20;
  int bonus3Star = 30;
  int package1Amount = 3;
  int package2Amount = 10;
  int beginFiveMovesLevel = 10;
  int beginRainbowLevel = 20;
  int beginBombBreakerLevel = 23;
  int beginFiveMovesCost1 = 100;
  int beginFiveMovesCost2 = 250;
  int beginRainbowCost1 = 150;
  int beginRainbowCost2 = 375;
  int beginBombBreakerCost1 = 120;
  int beginBombBreakerCost2 = 300;
  int keepPlayingCost = 120;
  int skipLevelCost = 300;
  int singleBreakerCost1 = 80;
  int singleBreakerCost2 = 200;
  int rowBreakerCost1 = 100;
  int rowBreakerCost2 = 250;
  int columnBreakerCost1 = 100;
  int columnBreakerCost2 = 250;
  int rainbowBreakerCost1 = 150;
  int rainbowBreakerCost2 = 375;
  int ovenBreakerCost1 = 120;
  int ovenBreakerCost2 = 300;
  int plusMoves = 5;
  bool showHint = true;
  int watchVideoCoin = 20;
  int autoPopup = 0;
  bool beginFiveMoves = false;
  bool beginRainbow = false;
  bool beginBombBreaker = false;
  bool touchIsSwallowed = false;
  bool tutorialPages = true;  // off for scripted runs that do not ask for the pages
  int maxLevel = 100;
  bool checkSwap = false;
  int encouragingPopup = 3;  // special pieces one tap must set off for "Great"
  // The review prompt, after a won level: from this many runs, or this many minutes after the
  // first run; then at most once in reviewEveryDays, and not for reviewNotNowDays after "Not now".
  int reviewAfterRuns = 5;
  int reviewAfterMinutes = 4320;
  int reviewEveryDays = 5;
  int reviewNotNowDays = 30;
  // The lives (life, timer, exitDateTime, maxLife, the recovery time and the refill price), so
  // the lives bar, the popups and the win share one set.
  LifeState lives{this};
  LifeState& Lives() override { return lives; }

  static constexpr int maxItems = 6;

  // Text resource holding the tunable values; a field it leaves out keeps its built-in value.
  static constexpr const char* tunablesResource = "Levels/tunables";

  void awake() override;
  void onDestroy() override;
  // The lives are saved when the application is paused or closed.
  void onApplicationPause(bool paused) override { lives.LifeApplicationPause(paused); }
  void onApplicationQuit() override { lives.LifeApplicationQuit(); }

  // Sets one tunable by its field name from a JSON value of the field's type. Run-time fields
  // (autoPopup, the chosen pre-level boosters, touchIsSwallowed, life, timer, exitDateTime) are
  // not tunables. False with a reason in *error for an unknown name or a value of the wrong type.
  bool SetTunable(const std::string& name, const nlohmann::json& value, std::string* error = nullptr);
  // Every tunable back to its built-in value, then the tunables file over it.
  void ResetTunables();
  // The tunables file text applied over the current values; false (nothing changed) when malformed.
  bool ApplyTunables(const std::string& text, std::string* error = nullptr);
  std::vector<std::string> TunableNames() const;
  // The tunables the board's rules read.
  rules::Settings RulesSettings() const;
  // The pre-level boosters chosen for the level about to start.
  rules::PreLevelBoosters ChosenPreLevelBoosters() const { return {beginFiveMoves, beginRainbow, beginBombBreaker}; }

  // --- resource paths
  static std::string NodePrefab() { return "Prefabs/Play/Node"; }
  static std::string LightTilePrefab() { return "Prefabs/Play/TileLayer/LightTile"; }
  static std::string DarkTilePrefab() { return "Prefabs/Play/TileLayer/DarkTile"; }
  static std::string NoneTilePrefab() { return "Prefabs/Play/TileLayer/NoneTile"; }
  static std::string TileBorderTop() { return "Prefabs/Play/TileLayer/TopBorder/"; }
  static std::string TileBorderBottom() { return "Prefabs/Play/TileLayer/BottomBorder/"; }
  static std::string TileBorderLeft() { return "Prefabs/Play/TileLayer/LeftBorder/"; }
  static std::string TileBorderRight() { return "Prefabs/Play/TileLayer/RightBorder/"; }

  // Colour words for colour numbers 1..6 ("blue" .. "yellow"); empty outside.
  static std::string colourWord(int c);
  static std::string colourTitle(int c);  // "Blue" .. "Yellow"
  // Indexed forms of the accessor families below; empty outside their range.
  static std::string itemPath(int c);                         // Item<c>
  static std::string breakerPath(int c, const char* suffix);  // "_column", "_row", "_bomb", "_cross"
  static std::string rocketPath(int c);                       // Rocket<c>
  static std::string toyMinePath(int layers);                 // ToyMine<n>
  static std::string legoBoxPath(int c);                      // LegoBox<c>
  static std::string collectiblePath(int n);                  // Collectible<n>
  static std::string wafflePath(int layers);                  // Waffle<n>
  static std::string pieceExplosionPath(int c);
  static std::string bombExplosionPath(int c);
  static std::string stripedPath(int c);
  static std::string stripeAnimationPath(int c);
  static std::string bigStripeAnimationPath(int c);
  // The resource a piece of this kind is made from; empty for NONE and the placeholders.
  static std::string PathForItem(ITEM_TYPE type);
  // Every path of the piece, blocker, layer, board and effect resources above.
  static std::vector<std::string> BoardResourcePaths();

#define TC_COLOUR_ACCESSORS(pre, post, expr)            \
  static std::string pre##1##post() { return expr(1); } \
  static std::string pre##2##post() { return expr(2); } \
  static std::string pre##3##post() { return expr(3); } \
  static std::string pre##4##post() { return expr(4); } \
  static std::string pre##5##post() { return expr(5); } \
  static std::string pre##6##post() { return expr(6); }
  TC_COLOUR_ACCESSORS(Item, , itemPath)
  static std::string columnPath(int c) { return breakerPath(c, "_column"); }
  static std::string rowPath(int c) { return breakerPath(c, "_row"); }
  static std::string bombPath(int c) { return breakerPath(c, "_bomb"); }
  static std::string crossPath(int c) { return breakerPath(c, "_cross"); }
  TC_COLOUR_ACCESSORS(Item, Column, columnPath)
  TC_COLOUR_ACCESSORS(Item, Row, rowPath)
  TC_COLOUR_ACCESSORS(Item, Bomb, bombPath)
  TC_COLOUR_ACCESSORS(Item, Cross, crossPath)
  TC_COLOUR_ACCESSORS(Rocket, , rocketPath)
  TC_COLOUR_ACCESSORS(ToyMine, , toyMinePath)
  TC_COLOUR_ACCESSORS(LegoBox, , legoBoxPath)
  TC_COLOUR_ACCESSORS(BreakerExplosion, , bombExplosionPath)
  TC_COLOUR_ACCESSORS(ColRowBreaker, , stripedPath)
  TC_COLOUR_ACCESSORS(ColumnBreakerAnimation, , stripeAnimationPath)
  TC_COLOUR_ACCESSORS(BigColumnBreakerAnimation, , bigStripeAnimationPath)
#undef TC_COLOUR_ACCESSORS

  static std::string ItemColorCone() { return "Prefabs/items/colorcone"; }
  static std::string Breakable() { return "Prefabs/Collectable Items/breakable"; }
  static std::string RocketGeneric() { return "Prefabs/Collectable Items/rocket_generic"; }
  static std::string LegoBoxGeneric() { return "Prefabs/Collectable Items/lego_box_generic"; }
  static std::string Collectible(int n) { return collectiblePath(n); }
  // clang-format off
#define TC_COLLECTIBLE(n) \
  static std::string Collectible##n() { return collectiblePath(n); }
  TC_COLLECTIBLE(1) TC_COLLECTIBLE(2) TC_COLLECTIBLE(3) TC_COLLECTIBLE(4) TC_COLLECTIBLE(5)
  TC_COLLECTIBLE(6) TC_COLLECTIBLE(7) TC_COLLECTIBLE(8) TC_COLLECTIBLE(9) TC_COLLECTIBLE(10)
  TC_COLLECTIBLE(11) TC_COLLECTIBLE(12) TC_COLLECTIBLE(13) TC_COLLECTIBLE(14) TC_COLLECTIBLE(15)
  TC_COLLECTIBLE(16) TC_COLLECTIBLE(17) TC_COLLECTIBLE(18) TC_COLLECTIBLE(19) TC_COLLECTIBLE(20)
#undef TC_COLLECTIBLE
      // clang-format on
      static std::string CollectibleBox() {
    return "Prefabs/Collectable Items/tumble_crate";
  }
  static std::string Waffle1() { return wafflePath(1); }
  static std::string Waffle2() { return wafflePath(2); }
  static std::string Waffle3() { return wafflePath(3); }
  static std::string Lock1() { return "Prefabs/Collectable Items/Locked"; }
  static std::string ColumnRowBreaker() { return "Prefabs/Collectable Items/column_row_breaker"; }
  static std::string GenericBombBreaker() { return "Prefabs/Collectable Items/generic_bomb"; }
  static std::string GenericXBreaker() { return "Prefabs/Collectable Items/generic_cross"; }
  static std::string BlueBoxExplosion() { return pieceExplosionPath(1); }
  static std::string GreenBoxExplosion() { return pieceExplosionPath(2); }
  static std::string OrangeCookieExplosion() { return pieceExplosionPath(3); }
  static std::string PurpleCookieExplosion() { return pieceExplosionPath(4); }
  static std::string RedCookieExplosion() { return pieceExplosionPath(5); }
  static std::string YellowCookieExplosion() { return pieceExplosionPath(6); }
  static std::string RainbowExplosion() { return "Effects/GlowStars"; }
  static std::string RingExplosion() { return "Effects/Moves Ring"; }
  static std::string BreakableExplosion() { return "Effects/breakable Explosion"; }
  static std::string MineExplosion() { return "Effects/toymine Explosion"; }
  static std::string BoosterActive() { return "Effects/Booster Active"; }
  static std::string StarExplode() { return "Effects/StarExplode"; }
  static std::string StarGold() { return "Prefabs/Play/UI/StarGold"; }
  static std::string ProgressGoldStar() { return "Prefabs/Play/UI/StarGold"; }
  static std::string Mask() { return "Prefabs/Play/Mask"; }
  // The halo behind breakers and rainbow pieces, tinted by the piece's colour.
  static std::string SpecialGlow() { return "Prefabs/items/special_glow"; }
  static std::string LoadingImage() { return "Prefabs/Map/Loading Image"; }
  static std::string Doll(const std::string& name) { return "Doll/" + name; }

  // Laid out by hand: the formatter re-flows rows of macro calls differently on each pass.
  // clang-format off
#define TC_HELP_PAGE(name) \
  static std::string name() { return "Prefabs/Play/Help/" #name; }
  TC_HELP_PAGE(Level1Step1) TC_HELP_PAGE(Level1Step2) TC_HELP_PAGE(Level1Step3)
  TC_HELP_PAGE(Level2Step1) TC_HELP_PAGE(Level2Step2) TC_HELP_PAGE(Level2Step3)
  TC_HELP_PAGE(Level3Step1) TC_HELP_PAGE(Level3Step2) TC_HELP_PAGE(Level3Step3) TC_HELP_PAGE(Level3Step4)
  TC_HELP_PAGE(Level3Step5)
  TC_HELP_PAGE(Level4Step1) TC_HELP_PAGE(Level4Step2) TC_HELP_PAGE(Level4Step3)
  TC_HELP_PAGE(Level5Step1) TC_HELP_PAGE(Level5Step2)
  TC_HELP_PAGE(Level6Step1)
  TC_HELP_PAGE(Level7Step1) TC_HELP_PAGE(Level7Step2)
  TC_HELP_PAGE(Level9Step1)
  TC_HELP_PAGE(Level12Step1) TC_HELP_PAGE(Level12Step2)
  TC_HELP_PAGE(Level13Step1) TC_HELP_PAGE(Level13Step2)
  TC_HELP_PAGE(Level15Step1) TC_HELP_PAGE(Level15Step2)
  TC_HELP_PAGE(Level16Step1)
  TC_HELP_PAGE(Level18Step1) TC_HELP_PAGE(Level18Step2)
  TC_HELP_PAGE(Level25Step1) TC_HELP_PAGE(Level25Step2)
  TC_HELP_PAGE(Level31Step1) TC_HELP_PAGE(Level61Step1) TC_HELP_PAGE(Level76Step1)
  TC_HELP_PAGE(Level10BeginStep1) TC_HELP_PAGE(Level20BeginStep1) TC_HELP_PAGE(Level23BeginStep1)
#undef TC_HELP_PAGE
      // clang-format on

      bool inert() const {
    return inert_;
  }

 private:
  bool inert_ = false;  // a second copy, waiting for its removal
};
