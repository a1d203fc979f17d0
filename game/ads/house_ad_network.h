#pragma once
// The game's own advertising network: full-screen cards that promote its features (the lucky
// wheel, the daily gifts, a level ahead). An interstitial can be closed after a moment; a
// rewarded "video" runs a countdown with a skip button and pays only when watched to the end.
// Loading takes a moment and can come back empty, as any network's does.
#include <cstdint>
#include <map>
#include <random>

#include "ad_network.h"
#include "promotions.h"
#include "tc/object.h"

namespace tc {
class Engine;
}

namespace ads {

class HouseAdView;

struct HouseAdOptions {
  float loadSeconds = 0.8f;     // real time a load takes
  double noFillChance = 0.15;   // share of loads that come back empty
  float closeAfterSeconds = 2;  // an interstitial's close button appears after this
  float videoSeconds = 5;       // length of a rewarded or plain video
  uint64_t seed = 1;            // its own generator: ads never change the board's draws
  int firstCard = 0;            // the card of the first ad filled
};

class HouseAdNetwork : public AdNetwork {
 public:
  HouseAdNetwork(tc::Engine& engine, std::string name, HouseAdOptions options = {});
  ~HouseAdNetwork() override;

  std::string name() const override { return name_; }
  void load(AdFormat format) override;
  bool ready(AdFormat format) const override;
  bool show(AdFormat format, Closed closed) override;
  bool showing() const override;
  bool end(AdResult result) override;
  void tick(float unscaledSeconds) override;

  const HouseAdOptions& options() const { return options_; }
  // The cards the network promotes, by art path; a card whose art is missing never fills.
  static constexpr int kCards = 3;
  static const char* cardArt(int card);
  // What a card promotes (0 the wheel, 1 the daily gifts, 2 a level).
  static Promotion cardPromotion(int card);
  // The card shown: `wanted`, or the next one after it whose promotion the player can open now
  // (a level always can).
  int openableCard(int wanted) const;

 private:
  struct Slot {
    bool loading = false;
    bool loaded = false;
    float secondsLeft = 0;
    int card = 0;
  };
  tc::Engine& engine_;
  std::string name_;
  HouseAdOptions options_;
  std::map<AdFormat, Slot> slots_;
  std::mt19937_64 rng_;
  int nextCard_ = 0;
  tc::Ref<HouseAdView> view_;
};

}  // namespace ads
