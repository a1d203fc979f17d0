// The map's popup prefabs, built by code with the generated interface art.
#include <algorithm>
#include <string>

#include "board_scene.h"
#include "configuration.h"
#include "core_kit/scene_transition.h"
#include "daily_rewards_builder.h"
#include "level_popups.h"
#include "level_screen_prefabs.h"
#include "life_popup.h"
#include "life_state.h"
#include "map_art.h"
#include "map_scene.h"
#include "map_scene_builder.h"
#include "map_ui.h"
#include "popup.h"
#include "r_ui_booster.h"
#include "r_ui_level_popup.h"
#include "r_ui_shop_popup_map.h"
#include "tc/engine.h"
#include "tc/translations.h"

using map_ui::kInk;

namespace {

// Fill of the inner boxes, such as the target box, the package boxes and the booster cards, so
// they stand out from the lighter panel behind them.
constexpr tc::Color kInset = tc::Color::rgba8(255, 236, 205);
// Colour given to the fade from the start popup into the play scene.
constexpr tc::Color kFadeColour = tc::Color::rgba8(48, 30, 86);

// Panel, title ribbon and close button shared by every map popup; returns the close button.
tc::Button* popupFrame(tc::GameObject& root, tc::Vec2 size, const std::string& title, tc::Text** titleOut = nullptr) {
  // All positions here are offsets from the popup's centre, so the frame follows from the size
  // alone. A 640 x 900 popup has its upper edge at y 450, the ribbon at 442 and the close button
  // at (290, 420).
  tc::Engine& e = root.engine();
  root.addComponent<tc::UIRect>()->size = size;
  map_ui::panel(root, "Panel", {0, 0, 0}, size, "UI/panel", tc::Color::rgba8(255, 244, 224));
  const float top = size.y * 0.5f;
  map_ui::panel(root, "Ribbon", {0, top - 8, 0}, {440, 100}, "UI/button_blue", tc::Color::rgba8(70, 130, 230));
  tc::Text* t = map_ui::titleText(root, "Title", {0, top - 4, 0}, {420, 90}, 50, title);
  // Only a caller that keeps the title asks for it: the start popup stores it as its level text,
  // the others leave the title as built.
  if (titleOut) *titleOut = t;
  // The button comes back without a listener. Each caller must add its own, since some popups
  // close through their own handler and others play the click sound and call Close() directly.
  return map_ui::iconButton(root, "CloseButton", {size.x * 0.5f - 30, top - 30, 0}, {84, 84},
                            map_ui::uiSprite(e, "UI/close"), tc::Color::rgba8(220, 60, 60));
}

// --- level start popup

void buildLevelPopup(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  const MapArt art = mapArt(e);
  // The component goes on first because the listeners below capture its pointer and the parts
  // below are stored in its fields. The buttons are built under the same root as the component
  // they call.
  auto* popup = root.addComponent<R_UI_Level>();
  tc::Text* title = nullptr;
  tc::Button* close = popupFrame(root, {640, 900}, tc::tr("Level"), &title);
  popup->levelText = title;
  close->addListener([popup] { popup->CloseButtonClick(); });

  // Stars: grey places, gold stars on top for the stars already won.
  const auto starFull = art.starFull;
  const auto starEmpty = art.starEmpty;
  // The middle star is larger and 25 units higher than its neighbours, which makes a shallow arch
  // under the ribbon.
  const tc::Vec3 starAt[3] = {{-130, 300, 0}, {0, 325, 0}, {130, 300, 0}};
  const float starSize[3] = {104, 128, 104};
  tc::Image* stars[3];
  for (int k = 0; k < 3; ++k) {
    std::string n = std::to_string(k + 1);
    tc::Image* place = map_ui::image(root, "StarPlace" + n, starAt[k], {starSize[k], starSize[k]}, starEmpty,
                                     tc::Color::rgba8(200, 190, 170));
    // The gold star is a child of its grey place at offset zero and of the same size, so it covers
    // the place exactly. The component receives only the gold ones, so switching one off leaves
    // its grey place in view.
    stars[k] = map_ui::image(*place->gameObject(), "Star" + n, {0, 0, 0}, {starSize[k], starSize[k]}, starFull,
                             tc::Color::rgba8(255, 200, 40));
  }
  popup->star1 = stars[0];
  popup->star2 = stars[1];
  popup->star3 = stars[2];

  map_ui::text(root, "TargetsTitle", {0, 228, 0}, {520, 50}, 36, kInk, true, tc::tr("Targets"));
  // The box is centred at y 101 and 202 high, so it reaches from 0 to 202. The target text,
  // centred at 42 and 72 high, takes the strip from 6 to 78 and leaves the upper part to the
  // icons.
  tc::Image* box = map_ui::image(root, "TargetBox", {0, 101, 0}, {560, 202}, nullptr, kInset);
  // The same icons and amounts as the level's target panel, the level's own words under them.
  for (int n = 1; n <= 4; ++n) {
    // The slots are numbered from 1 but stored from 0. Their offsets come out as -180, -60, 60 and
    // 180, an even row about the middle of the box.
    TargetSlotParts s = buildTargetSlot(*box->gameObject(), n, -180.0f + 120 * (n - 1), 33, 110);
    popup->targetIcons[n - 1] = s.icon;
    popup->targetAmounts[n - 1] = s.amount;
  }
  // One line when the words are short; the longest level's ("Clear 50 waffle layers, open 9
  // cages, ...") wrap to two and shrink to fit under the icons.
  popup->targetText = map_ui::text(root, "TargetText", {0, 42, 0}, {544, 72}, 28, kInk, false, "");

  map_ui::text(root, "BoostersTitle", {0, -24, 0}, {520, 50}, 36, kInk, true, tc::tr("Boosters"));
  // The order must match the slot numbers and the order of the BEGIN_ values in BOOSTER_TYPE,
  // because the opener for each slot below is found by counting on from BEGIN_FIVE_MOVES.
  const char* icons[3] = {"UI/Boosters/begin_five_moves", "UI/Boosters/begin_rainbow_breaker",
                          "UI/Boosters/begin_bomb_breaker"};
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string n = std::to_string(slot);
    // Slot 2 is the middle one, so the three cards land at x -185, 0 and 185.
    const tc::Vec3 at{static_cast<float>(slot - 2) * 185, -135, 0};
    tc::Image* card = map_ui::panel(root, "Slot" + n, at, {160, 160}, "UI/panel", kInset);
    tc::GameObject& c = *card->gameObject();
    auto* button = c.addComponent<tc::Button>();
    // The slot number is captured by value. Captured by reference, it would refer to a loop
    // variable that is gone by the time the player clicks.
    button->addListener([popup, slot] { popup->BeginBoosterClick(slot); });
    tc::Image* icon = map_ui::image(c, "Booster" + n, {0, 0, 0}, {118, 118}, map_ui::uiSprite(e, icons[slot - 1]),
                                    tc::Color::rgba8(90, 140, 240));
    // The count, the plus and the tick share the card's lower right corner, so changing the state
    // of a slot means switching objects on and off, not moving them. As built, the count and the
    // plus are active and the tick is not.
    tc::Image* badge = map_ui::image(c, "Count" + n, {52, -52, 0}, {58, 58}, art.badge, tc::Color::rgba8(230, 60, 90));
    tc::Text* number = map_ui::titleText(*badge->gameObject(), "Number" + n, {0, 2, 0}, {58, 58}, 30, "0");
    tc::Image* add = map_ui::image(c, "Add" + n, {52, -52, 0}, {62, 62}, art.plus, tc::Color::rgba8(255, 150, 40));
    tc::Image* tick = map_ui::image(c, "Tick" + n, {52, -52, 0}, {62, 62}, art.tick, tc::Color::rgba8(70, 190, 80));
    tick->gameObject()->setActive(false);
    // The lock has the card's full 160 x 160 size and is added after the other parts of the card,
    // so that it covers them all.
    tc::Image* lock =
        map_ui::panel(c, "Locked" + n, {0, 0, 0}, {160, 160}, "UI/panel", tc::Color::rgba8(90, 80, 110, 215));
    // This replaces the tint passed to panel() just above, so a change of the lock's colour
    // belongs here. The alpha of 235 out of 255 lets the card show through faintly.
    lock->color = tc::Color::rgba8(110, 100, 140, 235);
    map_ui::image(*lock->gameObject(), "Padlock", {0, 30, 0}, {72, 72}, art.lock, tc::Color::rgba8(250, 196, 60));
    tc::Text* lockText = map_ui::titleText(*lock->gameObject(), "LockedText" + n, {0, -38, 0}, {150, 70}, 24, "");
    // The padlock and the text are children of the lock, so this one switch hides them too.
    lock->gameObject()->setActive(false);
    (slot == 1 ? popup->booster1 : slot == 2 ? popup->booster2 : popup->booster3) = icon->gameObject();
    (slot == 1 ? popup->number1 : slot == 2 ? popup->number2 : popup->number3) = number;
    (slot == 1 ? popup->add1 : slot == 2 ? popup->add2 : popup->add3) = add->gameObject();
    (slot == 1 ? popup->tick1 : slot == 2 ? popup->tick2 : popup->tick3) = tick->gameObject();
    (slot == 1 ? popup->locked1 : slot == 2 ? popup->locked2 : popup->locked3) = lock->gameObject();
    (slot == 1 ? popup->lockedText1 : slot == 2 ? popup->lockedText2 : popup->lockedText3) = lockText;
    // Slot 1 adds 0 to BEGIN_FIVE_MOVES and slot 3 adds 2, so the three starting boosters must
    // stay consecutive in the enum. The path is built by the same function that
    // registerMapPrefabs() uses, which is how the opener finds its popup.
    auto* opener = addPopupOpener(root, R_UI_Booster::ResourcePath(static_cast<BOOSTER_TYPE>(
                                            static_cast<int>(BOOSTER_TYPE::BEGIN_FIVE_MOVES) + slot - 1)));
    (slot == 1   ? popup->beginBooster1Popup
     : slot == 2 ? popup->beginBooster2Popup
                 : popup->beginBooster3Popup) = opener;
  }

  tc::Button* play =
      map_ui::pillButton(root, "PlayButton", {0, -320, 0}, {380, 116}, "UI/button_green", tc::tr("Play"), 56);
  play->addListener([popup] { popup->PlayButtonClick(); });

  // The level's leaderboard sits here once the online screens fill it in.
  popup->FBLeaderboard = map_ui::element(root, "FBLeaderboard", {0, -420, 0}, {560, 60});

  // The transition is only set up here and handed to the popup; building the popup does not start
  // it.
  auto* toPlay = root.addComponent<SceneTransition>();
  toPlay->scene = kPlaySceneName;
  toPlay->duration = 1;
  toPlay->color = kFadeColour;
  popup->transition = toPlay;
}

// --- booster shop popups

// Short enough for one line on the popup: a word left alone on a second line reads as a slip.

std::string describe(BOOSTER_TYPE t) {
  // A type without a case gets an empty description, so its popup would still be built, only
  // without the line. A new booster needs an entry here and in iconPath().
  switch (t) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      return tc::tr("Clears one piece of your choice.");
    case BOOSTER_TYPE::COLUMN_BREAKER:
      return tc::tr("Clears a whole column.");
    case BOOSTER_TYPE::ROW_BREAKER:
      return tc::tr("Clears a whole row.");
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      return tc::tr("Clears every piece of one colour.");
    case BOOSTER_TYPE::OVEN_BREAKER:
      return tc::tr("Swaps any two pieces.");
    case BOOSTER_TYPE::BEGIN_FIVE_MOVES:
      return tc::tr("Begin with 5 extra moves.");
    case BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER:
      return tc::tr("Begin with a rainbow piece.");
    case BOOSTER_TYPE::BEGIN_BOMB_BREAKER:
      return tc::tr("Begin with a bomb breaker.");
    default:
      return "";
  }
}

// Both the large picture and the small package icons of a booster popup use this path. The three
// BEGIN_ paths are also written out in buildLevelPopup(), so a renamed picture has to be changed
// in both places.
const char* iconPath(BOOSTER_TYPE t) {
  switch (t) {
    case BOOSTER_TYPE::SINGLE_BREAKER:
      return "UI/Boosters/single_breaker";
    case BOOSTER_TYPE::COLUMN_BREAKER:
      return "UI/Boosters/column_breaker";
    case BOOSTER_TYPE::ROW_BREAKER:
      return "UI/Boosters/row_breaker";
    case BOOSTER_TYPE::RAINBOW_BREAKER:
      return "UI/Boosters/rainbow_breaker";
    case BOOSTER_TYPE::OVEN_BREAKER:
      return "UI/Boosters/oven_breaker";
    case BOOSTER_TYPE::BEGIN_FIVE_MOVES:
      return "UI/Boosters/begin_five_moves";
    case BOOSTER_TYPE::BEGIN_RAINBOW_BREAKER:
      return "UI/Boosters/begin_rainbow_breaker";
    case BOOSTER_TYPE::BEGIN_BOMB_BREAKER:
      return "UI/Boosters/begin_bomb_breaker";
    default:
      return "";
  }
}

// One builder serves every booster; the type decides the title, the picture, the text and what the
// component sells.
void buildBoosterPopup(tc::GameObject& root, BOOSTER_TYPE type) {
  tc::Engine& e = root.engine();
  auto* shop = root.addComponent<R_UI_Booster>();
  shop->booster = type;
  tc::Button* close = popupFrame(root, {620, 700}, tc::tr(R_UI_Booster::Title(type)));
  close->addListener([shop] { shop->CloseButtonClick(); });

  map_ui::image(root, "Icon", {0, 185, 0}, {170, 170}, map_ui::uiSprite(e, iconPath(type)),
                tc::Color::rgba8(90, 140, 240));
  map_ui::text(root, "Description", {0, 55, 0}, {540, 80}, 34, kInk, false, describe(type));

  const auto coin = map_ui::uiSprite(e, "UI/coin");
  // The configuration may be absent, so the pointer is tested before the amounts are read from it.
  const Configuration* config = Configuration::instance.get();
  for (int package = 1; package <= 2; ++package) {
    const std::string n = std::to_string(package);
    const float x = package == 1 ? -140.f : 140.f;
    map_ui::image(root, "Package" + n, {x, -115, 0}, {250, 250}, nullptr, kInset);
    // Without a configuration the first package shows 3 pieces and the second 10. Otherwise the
    // amount comes from R_UI_Booster, so the popup holds no table of its own.
    const int amount = config ? R_UI_Booster::Amount(package, *config) : (package == 1 ? 3 : 10);
    map_ui::text(root, "Amount" + n, {x, -45, 0}, {230, 70}, 52, kInk, true,
                 tc::trFormat("x{0}", tc::formatCount(amount)));
    // The package shows the booster's own picture again at 72 units, between the amount above it
    // and the buy button below.
    map_ui::image(root, "PackageIcon" + n, {x, -115, 0}, {72, 72}, map_ui::uiSprite(e, iconPath(type)),
                  tc::Color::rgba8(90, 140, 240));
    // The pill's own label stays empty because the coin and the price are placed on it separately.
    tc::Button* buy = map_ui::pillButton(root, "BuyButton" + n, {x, -200, 0}, {220, 84}, "UI/button_green", "", 36);
    // The click sound is played here, before the purchase call. The package number is captured by
    // value, so each button keeps its own 1 or 2 after the loop has moved on.
    buy->addListener([shop, package] {
      shop->ButtonClickAudio();
      shop->BuyButtonClick(package);
    });
    map_ui::image(*buy->gameObject(), "Coin", {-62, 2, 0}, {54, 54}, coin, tc::Color::rgba8(255, 200, 40));
    // The price between the coin and the pill's round end, with room on both sides.
    tc::Text* cost = map_ui::titleText(*buy->gameObject(), "Cost", {26, 4, 0}, {112, 70}, 34, "");
    (package == 1 ? shop->cost1 : shop->cost2) = cost;
  }
}

// --- coin shop of the map

void buildShopPopupMap(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  // The amount, the offer text, the video button, its label and its status line are handed to this
  // component; the remaining texts and pictures are fixed once built.
  auto* shop = root.addComponent<R_UIShopPopupMap>();
  tc::Button* close = popupFrame(root, {620, 720}, tc::tr("Coins"));
  close->addListener([shop] { shop->CloseButtonClick(); });
  const auto coin = map_ui::uiSprite(e, "UI/coin");

  map_ui::text(root, "Owned", {0, 250, 0}, {540, 50}, 34, kInk, true, tc::tr("Your coins"));
  map_ui::image(root, "CoinIcon", {-80, 178, 0}, {96, 96}, coin, tc::Color::rgba8(255, 200, 40));
  shop->coinAmount = map_ui::text(root, "CoinAmount", {90, 178, 0}, {240, 96}, 64, kInk, true, "0");
  // The text box is 240 wide around x 90, so it starts at -30, just right of the coin, which ends
  // at -32. Aligned left, the number stays beside the coin and grows to the right as it gets
  // longer.
  shop->coinAmount->alignment = tc::TextAnchor::MiddleLeft;

  map_ui::image(root, "OfferBox", {0, 25, 0}, {560, 170}, nullptr, kInset);
  map_ui::text(root, "OfferTitle", {0, 88, 0}, {520, 40}, 28, kInk, true, tc::tr("How to get coins"));
  shop->offerText = map_ui::text(root, "OfferText", {0, 10, 0}, {530, 110}, 25, kInk, false, "");

  // The pill is made without a label so that the text can be shifted clear of the coin: the coin
  // ends at x -197 and the label's box begins at -195.
  tc::Button* video = map_ui::pillButton(root, "VideoButton", {0, -130, 0}, {560, 112}, "UI/button_green", "", 30);
  map_ui::image(*video->gameObject(), "Coin", {-228, 2, 0}, {62, 62}, coin, tc::Color::rgba8(255, 200, 40));
  shop->videoLabel = map_ui::titleText(*video->gameObject(), "Label", {30, 4, 0}, {450, 90}, 30, "");
  shop->videoButton = video;
  video->addListener([shop] { shop->VideoButtonClick(); });
  // Starts empty and keeps its own place between the button and the note, so a message appearing
  // here moves nothing else.
  shop->videoStatus =
      map_ui::text(root, "VideoStatus", {0, -228, 0}, {540, 46}, 28, tc::Color::rgba8(130, 90, 60), false, "");
  map_ui::text(root, "Note", {0, -282, 0}, {540, 40}, 23, tc::Color::rgba8(130, 90, 60), false,
               tc::tr("Watch a video to the end to get its coins."));
}

// --- lives popup, in the map's look

void buildLifePopup(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  const MapArt art = mapArt(e);
  auto* popup = root.addComponent<LifePopup>();
  tc::Button* close = popupFrame(root, {620, 660}, tc::tr("Lives"));
  // This popup closes through Close() itself, so the click sound has to be played here first.
  close->addListener([popup] {
    popup->ButtonClickAudio();
    popup->Close();
  });
  popup->fullHeartSprite = map_ui::uiSprite(e, "UI/heart");
  popup->emptyHeartSprite = art.heartEmpty;
  // The number of hearts is fixed when the popup is built. Without a LifeState five are drawn;
  // otherwise maxLife is held between 1 and 8. The lower bound also keeps the division below from
  // dividing by zero.
  const int hearts = LifeState::Find(e) ? std::clamp(LifeState::Find(e)->maxLife, 1, 8) : 5;
  // Up to five hearts keep the full spacing of 104 units, and more are squeezed into 520: eight
  // hearts get 65 units each and are drawn 57 wide.
  const float step = std::min(104.f, 520.f / static_cast<float>(hearts));
  for (int k = 0; k < hearts; ++k) {
    // Centres the row whatever its length. Five hearts stand at -208, -104, 0, 104 and 208; a
    // single one stands at 0.
    const float x = (static_cast<float>(k) - static_cast<float>(hearts - 1) * 0.5f) * step;
    // The hearts are stored from left to right, so an index in heartRow is also the position in
    // the row.
    popup->heartRow.emplace_back(map_ui::image(root, "Heart" + std::to_string(k + 1), {x, 178, 0}, {step - 8, step - 8},
                                               popup->fullHeartSprite, tc::Color::rgba8(240, 70, 90)));
  }
  popup->lifeRemain = map_ui::text(root, "LifeRemain", {0, 85, 0}, {540, 64}, 42, kInk, true, "");

  // Lives missing: when the next one comes, and a refill for coins.
  tc::GameObject* missing = map_ui::element(root, "Missing", {0, 0, 0}, {600, 400});
  popup->missingPanel = missing;
  map_ui::image(*missing, "NextLifeBox", {0, 5, 0}, {520, 76}, nullptr, kInset);
  popup->nextLife = map_ui::text(*missing, "NextLife", {0, 5, 0}, {500, 64}, 36, kInk, true, "");
  tc::Button* refill =
      map_ui::pillButton(*missing, "RecoveryButton", {0, -125, 0}, {420, 116}, "UI/button_green", "", 40);
  // The wording, the coin and the price stand side by side on the pill as separate parts, so that
  // the price can change without touching the translated words.
  map_ui::titleText(*refill->gameObject(), "Label", {-70, 4, 0}, {220, 100}, 42, tc::tr("Refill all"));
  map_ui::image(*refill->gameObject(), "Coin", {72, 2, 0}, {56, 56}, map_ui::uiSprite(e, "UI/coin"),
                tc::Color::rgba8(255, 200, 40));
  popup->recoveryCost = map_ui::titleText(*refill->gameObject(), "RecoveryCost", {146, 4, 0}, {100, 80}, 36, "");
  popup->recoveryButton = refill;
  refill->addListener([popup] {
    popup->ButtonClickAudio();
    popup->RecoveryButtonClick();
  });
  map_ui::text(*missing, "Hint", {0, -230, 0}, {540, 50}, 26, tc::Color::rgba8(130, 90, 60), false,
               tc::tr("Lives come back one by one over time."));

  // Lives full: say so, and how lives come back once spent.
  tc::GameObject* full = map_ui::element(root, "Full", {0, 0, 0}, {600, 400});
  popup->fullPanel = full;
  map_ui::image(*full, "FullBox", {0, -10, 0}, {520, 110}, nullptr, kInset);
  map_ui::text(*full, "FullText", {0, 12, 0}, {500, 56}, 40, kInk, true, tc::tr("Lives are full"));
  map_ui::text(*full, "FullHint", {0, -36, 0}, {500, 40}, 26, tc::Color::rgba8(130, 90, 60), false,
               tc::tr("Each level you start costs one life."));
  tc::Button* ok =
      map_ui::pillButton(*full, "OkButton", {0, -185, 0}, {300, 110}, "UI/button_green", tc::tr("Play on"), 42);
  ok->addListener([popup] {
    popup->ButtonClickAudio();
    popup->Close();
  });
  // The popup is built in its missing-lives state; the full panel waits hidden, together with its
  // text and button.
  full->setActive(false);
}

// --- "Quit?", asked when the back key is pressed on the bare map

void buildQuitPopup(tc::GameObject& root) {
  // The plain Popup is enough here, since the question has no state to keep and its two answers
  // are handled by the listeners below.
  root.addComponent<Popup>();
  tc::Button* close = popupFrame(root, {560, 440}, tc::tr("Quit?"));
  Popup* popup = root.getComponent<Popup>();
  // Shared by the close button and the Stay button, so both ways of declining do exactly the same.
  auto stay = [popup] {
    map_ui::sfx(popup->engine(), "ButtonClickAudio");
    popup->Close();
  };
  close->addListener(stay);
  map_ui::text(root, "Line", {0, 60, 0}, {500, 80}, 36, kInk, false, tc::tr("Leave the game for now?"));
  tc::Button* keep =
      map_ui::pillButton(root, "StayButton", {-125, -95, 0}, {220, 100}, "UI/button_green", tc::tr("Stay"), 40);
  keep->addListener(stay);
  tc::Button* quit =
      map_ui::pillButton(root, "QuitButton", {125, -95, 0}, {220, 100}, "UI/button_red", tc::tr("Quit"), 40);
  // The popup is not closed on this path, as the engine is told to quit.
  quit->addListener([popup] {
    map_ui::sfx(popup->engine(), "ButtonClickAudio");
    popup->engine().quit();
  });
}

}  // namespace

// Ties each popup's path to the function that fills its root object. The openers name the same
// path constants, so a popup must be registered here under the path its opener uses.
void registerMapPrefabs(tc::Engine& engine) {
  tc::Resources& r = engine.resources();
  r.registerPrefab(MapScene::kQuitPopupPath, buildQuitPopup);
  r.registerPrefab(R_UI_Level::resourcePath, buildLevelPopup);
  r.registerPrefab(R_UIShopPopupMap::resourcePath, buildShopPopupMap);
  r.registerPrefab(LifePopup::resourcePath, buildLifePopup);
  registerDailyPrefabs(engine);
  // Walks the enum from its first to its last booster, both included, which relies on the values
  // being consecutive. That covers the three starting boosters opened from the start popup as
  // well.
  for (int t = static_cast<int>(BOOSTER_TYPE::SINGLE_BREAKER); t <= static_cast<int>(BOOSTER_TYPE::BEGIN_BOMB_BREAKER);
       ++t) {
    const auto type = static_cast<BOOSTER_TYPE>(t);
    // The other builders take only the root, so the type is bound in by a lambda. It is captured
    // by value because each registered builder must keep its own type.
    r.registerPrefab(R_UI_Booster::ResourcePath(type), [type](tc::GameObject& root) { buildBoosterPopup(root, type); });
  }
}
