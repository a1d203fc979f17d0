/*
 * Builds the map's daily reward popup, the lucky spin popup and the two map buttons that lead to
 * them, as trees of objects whose components are wired by hand to the labels, images and buttons
 * they drive. registerDailyPrefabs has to run before the wheel is opened, because buildWheelPopup
 * is reached through a resource path that the map button opens later. buildDailyRewards adds the
 * buttons and builds the daily popup at once, hidden. From then on the controllers run the popups,
 * NRewardButtons polls them for the badges, and closeDailyRewards hands the back key to an open
 * popup.
 */
#include "daily_rewards_builder.h"

#include <string>

#include "fortune_wheel_manager.h"
#include "map_art.h"
#include "map_ui.h"
#include "n_daily_login.h"
#include "n_daily_login_popup.h"
#include "n_day_login.h"
#include "n_timer_counter.h"
#include "popup.h"
#include "tc/engine.h"

using map_ui::kInk;

namespace {

constexpr tc::Color kBoxColour = tc::Color::rgba8(255, 238, 210);
constexpr tc::Color kCoinColour = tc::Color::rgba8(255, 200, 40);

// The five days: rising, a booster on day 4, the best on day 5 (and every day after it).
struct DayReward {
  // With a booster this is the number of boosters, otherwise a number of coins: day 4 gives 2
  // rainbow breakers, day 5 gives 150 coins.
  int amount;
  BOOSTER_TYPE booster;
  const char* icon;
};
// Indexed by day - 1. The length follows NDayLogin::kLastDay, so raising that constant without
// adding rows here would leave days with amount 0 and a null icon path.
constexpr DayReward kDays[NDayLogin::kLastDay] = {
    {20, BOOSTER_TYPE::NONE, "Daily/coins_small"},  {40, BOOSTER_TYPE::NONE, "Daily/coins_small"},
    {60, BOOSTER_TYPE::NONE, "Daily/coins_medium"}, {2, BOOSTER_TYPE::RAINBOW_BREAKER, "UI/Boosters/rainbow_breaker"},
    {150, BOOSTER_TYPE::NONE, "Daily/chest"},
};

// Gives the sprite the same border on its four sides, the part that keeps its size when a sliced
// image is stretched. The border is written into the sprite object the resources hand out, not
// into a copy made here. A missing picture gives null, which callers must allow for.
std::shared_ptr<tc::Sprite> sliced(tc::Engine& e, const char* path, float border) {
  auto s = e.resources().sprite(path);
  if (s) {
    s->border[0] = {border, border};
    s->border[1] = {border, border};
  }
  return s;
}

// The popups' shared look: panel, title ribbon and the close button.
tc::Button* frame(tc::GameObject& root, tc::Vec2 size, const std::string& title) {
  tc::Engine& e = root.engine();
  map_ui::panel(root, "Panel", {0, 0, 0}, size, "UI/panel", tc::Color::rgba8(255, 244, 224));
  // Ribbon, title and close button hang from the top edge, so they follow the panel's height: at
  // 960 the top is 480 and the ribbon's centre lies at 472.
  const float top = size.y * 0.5f;
  map_ui::panel(root, "Ribbon", {0, top - 8, 0}, {460, 100}, "UI/button_blue", tc::Color::rgba8(70, 130, 230));
  map_ui::titleText(root, "Title", {0, top - 4, 0}, {440, 90}, 50, title);
  tc::Button* close = map_ui::iconButton(root, "Close", {size.x * 0.5f - 30, top - 30, 0}, {84, 84},
                                         map_ui::uiSprite(e, "UI/close"), tc::Color::rgba8(220, 60, 60));
  // The button comes back without a listener, since the two popups close through different
  // methods.
  return close;
}

// Makes the box of one day and hands NDayLogin the parts it works with. The day must be 1 to
// kLastDay, since it indexes kDays unchecked. The day and amount texts start empty because they
// are not known while building.
NDayLogin* dayBox(tc::GameObject& parent, int day, tc::Vec3 at, tc::Vec2 size, tc::GameObject* coinTarget) {
  tc::Engine& e = parent.engine();
  const DayReward& r = kDays[day - 1];
  tc::Image* bg =
      map_ui::image(parent, "Day" + std::to_string(day), at, size, sliced(e, "Daily/day_box", 40), kBoxColour);
  // Without a sprite there are no borders to slice by, so the image keeps its default type.
  if (bg->sprite) bg->type = tc::ImageType::Sliced;
  tc::GameObject& go = *bg->gameObject();
  auto* box = go.addComponent<NDayLogin>();
  box->bg = bg;
  box->bgColour = kBoxColour;
  box->boxSprite = bg->sprite;
  box->todaySprite = sliced(e, "Daily/day_box_today", 40);
  bg->color = kBoxColour;
  box->day = day;
  box->amount = r.amount;
  box->booster = r.booster;
  const float top = size.y * 0.5f;
  box->dayText = map_ui::titleText(go, "DayText", {0, top - 30, 0}, {size.x - 20, 44}, 32, "");
  // The last day's box is wider than the others, so its reward picture is larger too.
  const float iconSize = day == NDayLogin::kLastDay ? 116.f : 96.f;
  box->i_coin = map_ui::image(go, "Reward", {0, 2, 0}, {iconSize, iconSize}, e.resources().sprite(r.icon), kCoinColour);
  box->i_coin->raycastTarget = false;
  box->amountText = map_ui::text(go, "Amount", {0, -top + 32, 0}, {size.x - 20, 46}, 34, kInk, true, "");
  box->check = map_ui::image(go, "Stamp", {0, 4, 0}, {150, 150}, e.resources().sprite("Daily/stamp"),
                             tc::Color::rgba8(220, 50, 60, 200));
  box->check->raycastTarget = false;
  box->check->gameObject()->transform().setLocalEulerZ(-12);
  // The stamp starts hidden, so a box whose state has not been set yet does not look claimed.
  box->check->gameObject()->setActive(false);
  // The two ends of the coins' flight: from the reward picture to the target the caller found in
  // the top bar.
  box->startPos = box->i_coin->gameObject();
  box->targetPos = coinTarget;
  return box;
}

// The root stays active while the dim layer and the panel start hidden. That way the controllers
// on it can run, and RewardDue can be asked for the badge, before the popup has ever been opened.
void buildDailyPopup(tc::GameObject& canvas, tc::GameObject* coinTarget) {
  tc::GameObject* root = map_ui::element(canvas, "DailyLogin", {0, 0, 0}, {720, 1280});
  auto* counter = root->addComponent<NTimerCounter>();
  // The counter works under the key that NDailyLogin names, so both refer to the same stored
  // moment.
  counter->keyTimer = NDailyLogin::kTimerKey;
  auto* daily = root->addComponent<NDailyLogin>();
  auto* popup = root->addComponent<NDailyLoginPopup>();
  daily->timerCounter = counter;
  daily->popup = popup;

  tc::Image* dim = map_ui::image(*root, "Dim", {0, 0, 0}, {2400, 3200}, nullptr, tc::Color::rgba8(10, 10, 10, 150));
  dim->gameObject()->setActive(false);
  popup->banker = dim->gameObject();

  const tc::Vec2 size{640, 960};
  tc::GameObject* panel = map_ui::element(*root, "Panel", {0, 0, 0}, size);
  panel->setActive(false);
  popup->mainPanel = panel;
  popup->closeButton = frame(*panel, size, "Daily Reward");
  // A plain pointer is enough in the listener: the button sits below the object that carries the
  // popup component, so the two go together.
  popup->closeButton->addListener([popup] { popup->CloseButtonClick(); });
  map_ui::text(*panel, "Subtitle", {0, 375, 0}, {580, 60}, 28, tc::Color::rgba8(130, 90, 60), false,
               "Come back every day for more!");

  // Small boxes are 180 wide and stand 198 apart, which leaves gaps of 18. In the second row day 5
  // is 378 wide around x = 99, so it spans -90 to 288: again a gap of 18 after day 4, and the same
  // right edge as day 3.
  const tc::Vec2 small{180, 230};
  const tc::Vec3 places[NDayLogin::kLastDay] = {
      {-198, 215, 0}, {0, 215, 0}, {198, 215, 0}, {-198, -30, 0}, {99, -30, 0}};
  for (int day = 1; day <= NDayLogin::kLastDay; ++day) {
    const tc::Vec2 boxSize = day == NDayLogin::kLastDay ? tc::Vec2{378, 230} : small;
    // Added in day order, so day d is found at index d - 1 of dayLoginList.
    daily->dayLoginList.emplace_back(dayBox(*panel, day, places[day - 1], boxSize, coinTarget));
  }

  map_ui::image(*panel, "TodayBox", {0, -205, 0}, {420, 100}, nullptr, tc::Color::rgba8(255, 236, 205));
  // Picture and amount are handed over blank, because which day is current is not known while
  // building.
  daily->currentImage = map_ui::image(*panel, "TodayReward", {-70, -205, 0}, {90, 90}, nullptr, kCoinColour);
  daily->currentImage->raycastTarget = false;
  daily->t_amount = map_ui::text(*panel, "TodayAmount", {60, -205, 0}, {200, 80}, 46, kInk, true, "");
  daily->button = map_ui::pillButton(*panel, "Claim", {0, -320, 0}, {340, 110}, "UI/button_green", "Claim", 52);
  daily->button->addListener([daily] { daily->Claim(); });
  daily->notic = map_ui::text(*panel, "Notice", {0, -420, 0}, {600, 60}, 28, kInk, false, "");
}

// Raycasts are off so that a press on the badge's disc reaches the map button beneath it.
tc::Image* badge(tc::GameObject& parent, const MapArt& art) {
  tc::Image* b = map_ui::image(parent, "Badge", {36, 36, 0}, {42, 42}, art.badge, tc::Color::rgba8(230, 60, 90));
  b->raycastTarget = false;
  map_ui::titleText(*b->gameObject(), "Mark", {0, 2, 0}, {42, 42}, 28, "!");
  return b;
}

// Places a button by its offset from the canvas's upper left corner, so y is negative: -200 for
// the first button and -335 for the one below. The tint is set only when the picture is missing,
// which leaves a loaded picture in its own colours. The caller adds the press listener.
tc::GameObject* mapButton(tc::GameObject& canvas, const std::string& name, float y, const char* icon,
                          const std::string& label) {
  tc::Engine& e = canvas.engine();
  tc::GameObject* go = map_ui::anchoredElement(canvas, name, {0, 1}, {56, y}, {100, 100});
  auto* img = go->addComponent<tc::Image>();
  img->sprite = e.resources().sprite(icon);
  if (!img->sprite) img->color = tc::Color::rgba8(255, 150, 40);
  go->addComponent<tc::Button>();
  map_ui::titleText(*go, "Label", {0, -60, 0}, {110, 36}, 24, label)->raycastTarget = false;
  return go;
}

// Fills the root object it is given, as a prefab builder. The wheel component is added early
// because its sector prizes and SpinCost are read further down to draw the popup.
void buildWheelPopup(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  const tc::Vec2 size{640, 1060};
  root.addComponent<tc::UIRect>()->size = size;
  auto* wheel = root.addComponent<FortuneWheelManager>();
  tc::Button* close = frame(root, size, "Lucky Spin");
  close->addListener([wheel] { wheel->CloseButtonClick(); });

  const auto coin = map_ui::uiSprite(e, "UI/coin");
  map_ui::image(root, "CoinsBox", {0, 405, 0}, {250, 80}, nullptr, tc::Color::rgba8(255, 236, 205));
  map_ui::image(root, "CoinIcon", {-80, 405, 0}, {70, 70}, coin, kCoinColour)->raycastTarget = false;
  wheel->CurrentCoinsText = map_ui::text(root, "CurrentCoins", {25, 405, 0}, {150, 70}, 44, kInk, true, "0");
  wheel->CoinsDeltaImage = map_ui::image(root, "DeltaImage", {178, 405, 0}, {56, 56}, coin, kCoinColour);
  wheel->DeltaCoinsText =
      map_ui::text(root, "DeltaCoins", {255, 405, 0}, {90, 60}, 40, tc::Color::rgba8(40, 150, 50), true, "");

  // The wheel: sector k is centred (k - 1) x 30 degrees clockwise from the top, so a turn of
  // -30 x n stops it with sector 1 + n (mod 12) under the pointer.
  tc::Image* circle = map_ui::image(root, "Circle", {0, 30, 0}, {540, 540}, e.resources().sprite("LuckySpin/wheel"),
                                    tc::Color::rgba8(250, 210, 120));
  circle->raycastTarget = false;
  wheel->Circle = circle->gameObject();
  // Read from the component's own sector fields, which SectorPrize reads again for a spin, so
  // pictures and prizes come from one list. The wheel is drawn once, so a sector changed
  // afterwards would keep its old picture.
  const LUCKY_SPIN_REWARDS prizes[FortuneWheelManager::kSectors] = {
      wheel->Sector1, wheel->Sector2, wheel->Sector3, wheel->Sector4,  wheel->Sector5,  wheel->Sector6,
      wheel->Sector7, wheel->Sector8, wheel->Sector9, wheel->Sector10, wheel->Sector11, wheel->Sector12};
  const char* boosterIcons[] = {"UI/Boosters/single_breaker",        "UI/Boosters/row_breaker",
                                "UI/Boosters/column_breaker",        "UI/Boosters/rainbow_breaker",
                                "UI/Boosters/oven_breaker",          "UI/Boosters/begin_five_moves",
                                "UI/Boosters/begin_rainbow_breaker", "UI/Boosters/begin_bomb_breaker"};
  // Index 0 is the coin, 1 to 8 are the boosters. A booster prize finds its icon at its enum value
  // minus 3, so value 4 uses index 1; boosterIcons has to keep the order of the enum.
  wheel->awardImage.push_back(coin);
  for (const char* icon : boosterIcons) wheel->awardImage.push_back(e.resources().sprite(icon));
  for (int k = 1; k <= FortuneWheelManager::kSectors; ++k) {
    const float deg = 30.f * static_cast<float>(k - 1);
    const float rad = deg * 3.14159265f / 180;
    // GiveAwardByAngle finds the winning sector by this name. Positions run clockwise from the
    // top: k = 4 gives 90 degrees and the point (168, 0) on the right, and the turn by -90 makes
    // the top of the prize face outwards.
    tc::GameObject* sector = map_ui::element(*wheel->Circle, "Sector" + std::to_string(k),
                                             {168 * std::sin(rad), 168 * std::cos(rad), 0}, {110, 130});
    sector->transform().setLocalEulerZ(-deg);
    const LUCKY_SPIN_REWARDS prize = prizes[k - 1];
    // Zero coins marks a booster prize. Coin pictures are named by their amount, such as
    // LuckySpin/coins_20.
    if (const int coins = FortuneWheelManager::CoinsOf(prize); coins > 0) {
      map_ui::image(*sector, "Prize", {0, 0, 0}, {110, 110},
                    e.resources().sprite("LuckySpin/coins_" + std::to_string(coins)), kCoinColour)
          ->raycastTarget = false;
    } else {
      // The index is not checked, so booster prizes must keep enum values from 4 to 11.
      const auto icon = static_cast<size_t>(prize) - 3;
      map_ui::image(*sector, "Prize", {0, 14, 0}, {84, 84}, wheel->awardImage[icon], tc::Color::rgba8(90, 140, 240))
          ->raycastTarget = false;
      // The label is a fixed picture and does not follow boosterRewardCount.
      map_ui::image(*sector, "Count", {0, -44, 0}, {62, 36}, e.resources().sprite("LuckySpin/label_x2"),
                    tc::Color::rgba8(255, 255, 255, 0))
          ->raycastTarget = false;
    }
  }
  map_ui::image(root, "Hub", {0, 30, 0}, {110, 110}, e.resources().sprite("LuckySpin/hub"),
                tc::Color::rgba8(240, 70, 90))
      ->raycastTarget = false;
  map_ui::image(root, "Pointer", {0, 300, 0}, {76, 96}, e.resources().sprite("LuckySpin/pointer"),
                tc::Color::rgba8(240, 70, 90))
      ->raycastTarget = false;

  tc::GameObject* timer = map_ui::element(root, "NextTurnTimer", {0, -300, 0}, {400, 100});
  map_ui::text(*timer, "Caption", {0, 24, 0}, {400, 44}, 30, tc::Color::rgba8(130, 90, 60), false, "Free spin");
  wheel->NextFreeTurnTimerText = map_ui::text(*timer, "Time", {0, -22, 0}, {400, 54}, 42, kInk, true, "");
  wheel->NextTurnTimerWrapper = timer;

  // The free and the paid button share one place and one handler. ShowTurnButtons decides which of
  // them is offered, and TurnWheelButtonClick works out for itself which kind of spin the press
  // means.
  tc::Button* free = map_ui::pillButton(root, "Spin", {0, -420, 0}, {360, 110}, "UI/button_green", "Free Spin", 48);
  free->addListener([wheel] { wheel->TurnWheelButtonClick(); });
  wheel->FreeTurnButton = free->gameObject();
  tc::Button* paid = map_ui::pillButton(root, "PaidSpin", {0, -420, 0}, {360, 110}, "UI/button_blue", "", 48);
  // The price keeps clear of the coin and of the pill's round end.
  map_ui::titleText(*paid->gameObject(), "Label", {-72, 4, 0}, {156, 100}, 48, "Spin");
  map_ui::image(*paid->gameObject(), "Coin", {36, 2, 0}, {58, 58}, coin, kCoinColour)->raycastTarget = false;
  // The price is written once, from the same SpinCost that start copies into _turnCost as the sum
  // to charge.
  map_ui::titleText(*paid->gameObject(), "Cost", {110, 4, 0}, {76, 90}, 44, std::to_string(wheel->SpinCost));
  paid->addListener([wheel] { wheel->TurnWheelButtonClick(); });
  wheel->PaidTurnButton = paid->gameObject();
  paid->gameObject()->setActive(false);

  // The prize's reveal, over the wheel once it stops.
  tc::Image* reveal =
      map_ui::panel(root, "Reveal", {0, 30, 0}, {470, 420}, "UI/panel", tc::Color::rgba8(255, 244, 224));
  map_ui::titleText(*reveal->gameObject(), "YouWon", {0, 150, 0}, {420, 70}, 50, "You won!");
  wheel->RevealIcon = map_ui::image(*reveal->gameObject(), "PrizeIcon", {0, 30, 0}, {170, 170}, coin, kCoinColour);
  wheel->RevealIcon->raycastTarget = false;
  wheel->RevealText = map_ui::text(*reveal->gameObject(), "PrizeText", {0, -95, 0}, {430, 70}, 46, kInk, true, "");
  wheel->RevealOwned = map_ui::text(*reveal->gameObject(), "Owned", {0, -155, 0}, {380, 44}, 30,
                                    tc::Color::rgba8(130, 90, 60), false, "");
  wheel->Reveal = reveal->gameObject();
  // Found by name, so the CoinIcon beside the counter must already exist under this root. Coin
  // prizes fly there.
  wheel->CoinsTarget = root.transform().find("CoinIcon");
  reveal->gameObject()->setActive(false);
}

// The coin of the daily reward's flight. It takes no presses, so it cannot block the buttons it
// passes over.
void buildDailyCoin(tc::GameObject& root) {
  root.addComponent<tc::UIRect>()->size = {56, 56};
  auto* img = root.addComponent<tc::Image>();
  img->sprite = map_ui::uiSprite(root.engine(), "UI/coin");
  if (!img->sprite) img->color = kCoinColour;
  img->raycastTarget = false;
}

}  // namespace

// Asks for both states once a frame, but calls setActive only on a change. It sits on the daily
// button and serves both badges. Without an NDailyLogin no daily reward counts as due.
void NRewardButtons::update() {
  if (dailyBadge) {
    const bool due = NDailyLogin::Instance && NDailyLogin::Instance->RewardDue();
    if (dailyBadge->activeSelf() != due) dailyBadge->setActive(due);
  }
  if (wheelBadge) {
    const bool due = FortuneWheelManager::FreeSpinDue(engine());
    if (wheelBadge->activeSelf() != due) wheelBadge->setActive(due);
  }
}

// The wheel is asked first. While it turns, CloseButtonClick does nothing, yet the key still
// counts as taken, so the press cannot go on to close something else.
bool closeDailyRewards(tc::Engine& e) {
  if (Popup* p = findOpenPopup(e, FortuneWheelManager::instanceName)) {
    if (auto* wheel = p->gameObject()->getComponent<FortuneWheelManager>()) wheel->CloseButtonClick();
    return true;
  }
  if (NDailyLogin::Instance && NDailyLogin::Instance->popup && NDailyLogin::Instance->popup->IsShown()) {
    NDailyLogin::Instance->HidePopup();
    return true;
  }
  return false;
}

void registerDailyPrefabs(tc::Engine& engine) {
  engine.resources().registerPrefab(FortuneWheelManager::resourcePath, buildWheelPopup);
  engine.resources().registerPrefab(NDayLogin::kCoinPrefab, buildDailyCoin);
}

void buildDailyRewards(tc::Engine& e, tc::GameObject& canvas) {
  const MapArt art = mapArt(e);
  tc::GameObject* daily = mapButton(canvas, "DailyButton", -200, "Daily/button", "Daily");
  tc::GameObject* wheel = mapButton(canvas, "WheelButton", -335, "LuckySpin/button", "Spin");
  auto* badges = daily->addComponent<NRewardButtons>();
  badges->dailyBadge = badge(*daily, art)->gameObject();
  badges->wheelBadge = badge(*wheel, art)->gameObject();

  PopupOpener* wheelPopup = addPopupOpener(*wheel, FortuneWheelManager::resourcePath);
  // A press while the wheel is already open does not open a second one.
  wheel->getComponent<tc::Button>()->addListener([wheelPopup] {
    tc::Engine& en = wheelPopup->engine();
    map_ui::sfx(en, "ButtonClickAudio");
    if (!findOpenPopup(en, FortuneWheelManager::instanceName)) wheelPopup->OpenPopup();
  });
  // The controller is looked up at the press, because the daily popup is built only further down
  // and may be gone by then.
  daily->getComponent<tc::Button>()->addListener([] {
    if (NDailyLogin::Instance) NDailyLogin::Instance->OpenFromMap();
  });

  // The path follows the object names of the top bar; renaming one of them there would leave the
  // day boxes without a target for their coins.
  tc::GameObject* coinTarget = canvas.transform().find("TopBar/Coins/CoinIcon");
  buildDailyPopup(canvas, coinTarget);
}
