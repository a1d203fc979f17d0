#pragma once
// The map's side of the house ads' cards: whether what a card promotes can be opened now, and
// the way there. From a level (an ad at its end) the player goes to the map, which then opens it.
#include <optional>

#include "promotions.h"
#include "tc/coroutine.h"
#include "tc/object.h"

class MapPromotions : public tc::Component, public PromotionSource {
 public:
  static constexpr const char* kObjectName = "Promotions";
  // Made once per engine, kept across scene loads.
  static void ensure(tc::Engine& engine);

  bool CanOpen(Promotion what) const override;
  int LevelToPlay() const override;
  void Open(Promotion what) override;

  void onDestroy() override;

 private:
  void openOnMap(Promotion what);
  tc::Task openWhenMapSettles();
  std::optional<Promotion> pending_;
  int listener_ = 0;
};
