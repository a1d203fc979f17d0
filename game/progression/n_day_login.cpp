/*
 * Runs one day's box of the daily streak: it shows the day as claimed, due or still to come, pays
 * its reward and plays the claim effects. The box keeps no progress of its own; CheckClaim works
 * its look out again from the stored day and the countdown each time. On a claim, NDailyLogin
 * calls Save first and the two animations after it, and the coin label's count relies on that
 * order.
 */
#include "n_day_login.h"

#include <algorithm>
#include <charconv>

#include "core_data.h"
#include "core_kit/ox_time.h"
#include "map_scene.h"
#include "n_daily_login.h"
#include "r_ui_booster.h"
#include "settings_keys.h"
#include "tc/engine.h"

void NDayLogin::start() { Deploy(amount, day); }

std::string NDayLogin::AmountLabel() const {
  return booster == BOOSTER_TYPE::NONE ? std::to_string(amount) : "x" + std::to_string(amount);
}

void NDayLogin::Deploy(int newAmount, int newDay) {
  amount = newAmount;
  day = newDay;
  if (amountText) amountText->text = AmountLabel();
  CheckClaim();
}

void NDayLogin::CheckClaim() {
  // Back to the plain look first, because the branch for a due day below swaps the sprite or tint
  // and would otherwise stay on after the day moves on.
  if (bg) {
    bg->color = bgColour;
    if (boxSprite) bg->sprite = boxSprite;
  }
  if (dayText) dayText->text = "Day " + std::to_string(day) + (day >= kLastDay ? "+" : "");
  const int d = NDailyLogin::Instance ? NDailyLogin::Instance->StoredDay()
                                      : engine().settings().getInt(SettingsKeys::dayLogin, 1);
  // With a stored day of 3, boxes 1 and 2 are stamped, box 3 is the current one and later boxes
  // keep their plain "Day" text.
  if (day < d) {
    isClaim = true;
    if (check) {
      check->gameObject()->setActive(true);
      check->gameObject()->transform().setLocalScale(tc::Vec3::one());
    }
    return;
  }
  isClaim = false;
  if (check) check->gameObject()->setActive(false);
  if (day == d) {
    // The next day to claim: today's gift while it can be claimed, tomorrow's once today's was.
    const bool due = NDailyLogin::Instance ? NDailyLogin::Instance->RewardDue() : NDailyLogin::RewardDueNow(engine());
    if (dayText) dayText->text = due ? "Today" : "Tomorrow";
    if (bg && due) {
      if (todaySprite) {
        bg->sprite = todaySprite;
        bg->color = tc::Color::white();
      } else {
        bg->color = HexToColor(kTodayColour);
      }
    }
    if (NDailyLogin::Instance) NDailyLogin::Instance->SetCurrentDay(i_coin ? i_coin->sprite : nullptr, amount);
  }
}

// Pays the reward into the balance or the booster stock. Without CoreData nothing is paid,
// boosters included.
void NDayLogin::Save() {
  CoreData* data = CoreData::instance.get();
  if (!data) return;
  if (booster == BOOSTER_TYPE::NONE)
    data->SavePlayerCoin(data->GetPlayerCoin() + amount);
  else
    R_UI_Booster::SetOwned(booster, R_UI_Booster::Owned(booster) + amount);
}

// Plays the effects only; the reward itself is paid by Save.
void NDayLogin::Claim() {
  AnimationStamp();
  AnimationCollectCoin();
}

void NDayLogin::AnimationStamp() {
  if (!check) return;
  tc::GameObject* stamp = check->gameObject();
  stamp->setActive(true);
  stamp->transform().setLocalScale(tc::Vec3::zero());
  tc::Engine& e = engine();
  tc::Ref<tc::GameObject> ref = stamp;
  e.tweens().scaleTo(stamp, {1.4f, 1.4f, 1}).time(0.25f).ease(tc::Ease::Linear).named("Stamp").onComplete([ref] {
    // The box may be destroyed during the first quarter second, so the settling tween starts only
    // if the stamp still exists.
    if (ref)
      ref->engine().tweens().scaleTo(ref.get(), tc::Vec3::one()).time(0.25f).ease(tc::Ease::EaseOutBack).named("Stamp");
  });
}

void NDayLogin::AnimationCollectCoin() {
  // Four bursts side by side, each a coin every 0.1 s, ten times: forty coins in a second.
  if (CoreData::instance) {
    coinsToShow_ = booster == BOOSTER_TYPE::NONE ? amount : 0;
    // The balance already holds the reward, so the label starts below it: a balance of 600 after a
    // reward of 100 counts up from 500.
    labelCoins_ = CoreData::instance->GetPlayerCoin() - coinsToShow_;
  }
  OxTime::Add(OX_BIND(VoidDelegate, this, &NDayLogin::Burst1), kCoinGap, kCoinsPerBurst);
  OxTime::Add(OX_BIND(VoidDelegate, this, &NDayLogin::Burst2), kCoinGap, kCoinsPerBurst);
  OxTime::Add(OX_BIND(VoidDelegate, this, &NDayLogin::Burst3), kCoinGap, kCoinsPerBurst);
  OxTime::Add(OX_BIND(VoidDelegate, this, &NDayLogin::Burst4), kCoinGap, kCoinsPerBurst);
}

void NDayLogin::flyCoin() {
  tc::Engine& e = engine();
  if (!startPos || !targetPos) return;
  tc::GameObject* coin = e.instantiate(coinPrefab, startPos.get());
  if (!coin) return;
  coin->transform().setLocalScale(tc::Vec3::one() * e.effectsRandom().range(0.6f, 1.2f));
  coin->transform().setLocalPosition({static_cast<float>(e.effectsRandom().range(0, 100)) - 50,
                                      static_cast<float>(e.effectsRandom().range(0, 100)) - 50, 0});
  // Rounded up so that forty coins cover the whole reward: 100 gives 139 / 40 = 3 per coin. A
  // booster gives 0, which AddCoin ignores.
  const int split = (coinsToShow_ + 4 * kCoinsPerBurst - 1) / (4 * kCoinsPerBurst);
  tc::Ref<NDayLogin> self = this;
  tc::Ref<tc::GameObject> ref = coin;
  e.tweens()
      .moveTo(coin, targetPos->transform().position())
      .time(kCoinFlightTime)
      .ease(tc::Ease::EaseInQuad)
      .onComplete([self, ref, split] {
        if (self) self->AddCoin(split);
        if (ref) ref->engine().destroy(ref.get());
      });
}

void NDayLogin::AddCoin(int coinSplit) {
  if (!CoreData::instance || coinSplit <= 0 || !MapScene::Instance || !MapScene::Instance->coinText) return;
  // The rounded shares can exceed the reward (40 x 3 = 120 for 100), so the count stops at the
  // real balance.
  labelCoins_ = std::min(labelCoins_ + coinSplit, CoreData::instance->GetPlayerCoin());
  MapScene::Instance->coinText->text = std::to_string(labelCoins_);
}

tc::Color NDayLogin::HexToColor(const std::string& hex) {
  // Only the colour is read; the alpha digits that may follow are ignored.
  auto channel = [&](size_t at) {
    // A pair that is missing or can't be read leaves the channel at 255.
    int v = 255;
    if (hex.size() >= at + 2) std::from_chars(hex.data() + at, hex.data() + at + 2, v, 16);
    return v;
  };
  return tc::Color::rgba8(channel(0), channel(2), channel(4));
}
