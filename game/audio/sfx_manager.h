/*
 * Turns an event's name into a sound: onMessage passes the text to Call, Call runs the method of
 * that name, and the method hands its clip to PlaySingleSound, directly or through throttled. The
 * sounds share one source, efxSource, and can overlap on it. buildSFXManager has to attach that
 * source and fill the clips first, since a missing source or clip leaves the event silent. Each
 * throttled method has a flag to itself, so one kind of event does not hold back another.
 */
#pragma once
// The one place board and interface events make a sound. Each event has its own method and
// clip; sounds that can fire many times in a moment are throttled to one start per `delay`.
// The object is named "SFXManager": callers send it a method's name as a message.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "tc/components.h"
#include "tc/coroutine.h"
#include "tc/engine.h"

// Adding a sound touches several places that must agree: a Clip field, its name in kClipNames, its
// address at the same position in clipField, a method, and that method's name in the table behind
// Call. A throttled sound needs its own flag as well. The compiler checks only that the two clip
// lists have equal length.
class SFXManager : public tc::Component {
 public:
  static constexpr const char* kPrefab = "SFXManager";
  // Null until the first awake and again after the kept manager is destroyed, so code that uses it
  // must allow for null.
  static inline tc::Ref<SFXManager> instance;
  // Set once on the source by buildSFXManager, so it scales every effect played through efxSource.
  static constexpr float kEffectVolume = 0.6f;

  // Points to a source on the manager's own object. PlaySingleSound checks it on each play and
  // does nothing when it is null.
  tc::Ref<tc::AudioSource> efxSource;
  using Clip = std::shared_ptr<tc::AudioClip>;
  // Each is null until buildSFXManager assigns it. The field names are repeated as text in
  // kClipNames, so renaming one means changing both.
  Clip tap, tapBck, itemCrush, bomb, bombExplode, colRowBreaker, colRowBreakerExplode, rainbow, rainbowExplode, drop,
      waffleExplode, collectTarget, cageExplode, gingerbreadExplode, gingerbread, marshmallowExplode, chocolateExplode,
      rockCandyExplode, collectibleExplode, Target, completed, Win, Lose, NoMatch, coinAdd, UIPopupLevelSkipped,
      singleBooster, rowBooster, columnBooster, rainbowBooster, ovenBooster, amazing, exellent, great, star1, star2,
      star3, coinPay, Click;
  // The clip fields' names, which are also the generated clips' names.
  static constexpr std::array<const char*, 39> kClipNames = {"tap",
                                                             "tapBck",
                                                             "itemCrush",
                                                             "bomb",
                                                             "bombExplode",
                                                             "colRowBreaker",
                                                             "colRowBreakerExplode",
                                                             "rainbow",
                                                             "rainbowExplode",
                                                             "drop",
                                                             "waffleExplode",
                                                             "collectTarget",
                                                             "cageExplode",
                                                             "gingerbreadExplode",
                                                             "gingerbread",
                                                             "marshmallowExplode",
                                                             "chocolateExplode",
                                                             "rockCandyExplode",
                                                             "collectibleExplode",
                                                             "Target",
                                                             "completed",
                                                             "Win",
                                                             "Lose",
                                                             "NoMatch",
                                                             "coinAdd",
                                                             "UIPopupLevelSkipped",
                                                             "singleBooster",
                                                             "rowBooster",
                                                             "columnBooster",
                                                             "rainbowBooster",
                                                             "ovenBooster",
                                                             "amazing",
                                                             "exellent",
                                                             "great",
                                                             "star1",
                                                             "star2",
                                                             "star3",
                                                             "coinPay",
                                                             "Click"};
  // Returns the address of the field rather than its clip, so the caller can assign through it.
  // Case counts: "Target" finds a field, while "target" gives null.
  Clip* clipField(std::string_view name);

  // True while that sound is held back. throttled raises a flag and unblockAfter lowers it later
  // through a pointer, so the flags must remain members. Sharing one between two sounds would let
  // either silence the other.
  bool playingCookieCrush = false, playingBomb = false, playingBombExplode = false, playingColRowBreaker = false,
       playingColRowBreakerExplode = false, playingRainbow = false, playingRainbowExplode = false, playingDrop = false,
       playingWaffleExplode = false, playingCageExplode = false, playingMarshmallowExplode = false,
       playingChocolateExplode = false, playingRockCandyExplode = false;
  // Seconds, counted from the start of a sound and not from its end, so a clip longer than this
  // can overlap its own next start. The value is read as each wait begins, and changing it leaves
  // running waits alone.
  float delay = 0.3f;

  // Nothing holds this one back: two swaps 0.1 s apart start two sounds.
  void SwapAudio() { PlaySingleSound(tap); }
  void SwapBackAudio() { PlaySingleSound(tapBck); }
  // Ten cookies crushed in the same moment give one start of itemCrush, while a bomb exploding in
  // that moment still sounds because it has another flag.
  void CookieCrushAudio() { throttled(playingCookieCrush, itemCrush); }
  void BombBreakerAudio() { throttled(playingBomb, bomb); }
  void BombExplodeAudio() { throttled(playingBombExplode, bombExplode); }
  void ColRowBreakerAudio() { throttled(playingColRowBreaker, colRowBreaker); }
  void ColRowBreakerExplodeAudio() { throttled(playingColRowBreakerExplode, colRowBreakerExplode); }
  void RainbowAudio() { throttled(playingRainbow, rainbow); }
  void RainbowExplodeAudio() { throttled(playingRainbowExplode, rainbowExplode); }
  void DropAudio() { throttled(playingDrop, drop); }
  void WaffleExplodeAudio() { throttled(playingWaffleExplode, waffleExplode); }
  // Not throttled, so three targets collected together start three overlapping copies.
  void CollectTargetAudio() { PlaySingleSound(collectTarget); }
  void CageExplodeAudio() { throttled(playingCageExplode, cageExplode); }
  // Has no flag, unlike the cage and waffle explosions, so simultaneous ones stack.
  void GingerbreadExplodeAudio() { PlaySingleSound(gingerbreadExplode); }
  void GingerbreadAudio() { PlaySingleSound(gingerbread); }
  void MarshmallowExplodeAudio() { throttled(playingMarshmallowExplode, marshmallowExplode); }
  void ChocolateExplodeAudio() { throttled(playingChocolateExplode, chocolateExplode); }
  void RockCandyExplodeAudio() { throttled(playingRockCandyExplode, rockCandyExplode); }
  void CollectibleExplodeAudio() { PlaySingleSound(collectibleExplode); }
  // The methods from here down to ButtonClickAudio play without a throttle, so a caller that
  // repeats one quickly gets a copy for each call.
  void PopupTargetAudio() { PlaySingleSound(Target); }
  void PopupCompletedAudio() { PlaySingleSound(completed); }
  void PopupWinAudio() { PlaySingleSound(Win); }
  void PopupLoseAudio() { PlaySingleSound(Lose); }
  void PopupNoMatchesAudio() { PlaySingleSound(NoMatch); }
  void CoinAddAudio() { PlaySingleSound(coinAdd); }
  void PopupLevelSkippedAudio() { PlaySingleSound(UIPopupLevelSkipped); }
  void SingleBoosterAudio() { PlaySingleSound(singleBooster); }
  void RowBoosterAudio() { PlaySingleSound(rowBooster); }
  void ColumnBoosterAudio() { PlaySingleSound(columnBooster); }
  void RainbowBoosterAudio() { PlaySingleSound(rainbowBooster); }
  void OvenBoosterAudio() { PlaySingleSound(ovenBooster); }
  void amazingAudio() { PlaySingleSound(amazing); }
  // The spelling is also the message text, so the method, its table entry and whoever sends the
  // message have to change together.
  void exellentAudio() { PlaySingleSound(exellent); }
  void greatAudio() { PlaySingleSound(great); }
  void Star1Audio() { PlaySingleSound(star1); }
  void Star2Audio() { PlaySingleSound(star2); }
  void Star3Audio() { PlaySingleSound(star3); }
  void CoinPayAudio() { PlaySingleSound(coinPay); }
  void ButtonClickAudio() { PlaySingleSound(Click); }
  // Plays `clip` once over whatever already sounds, when "sound_on" is 1.
  void PlaySingleSound(const Clip& clip);

  // Calls the method of that name; false when there is none.
  bool Call(std::string_view method);

  void awake() override;
  // Drops the result of Call, so a message that matches no method passes without effect or error.
  void onMessage(std::string_view message) override { Call(message); }
  void onDestroy() override;

 private:
  // `flag` must be a member of this manager, because its address is kept until the delay has
  // passed.
  void throttled(bool& flag, const Clip& clip);
  // Takes a pointer because the coroutine goes on after the call that started it has returned.
  // `seconds` is copied, so it stays fixed during the wait.
  tc::Task unblockAfter(bool* flag, float seconds);
};

// The prefab: an object with the effect source, the manager and every generated clip.
void buildSFXManager(tc::GameObject& root);
