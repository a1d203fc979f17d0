/*
 * Plays a named sound effect when asked. Call maps the text of a message to a member function,
 * which reaches PlaySingleSound directly or by way of throttled, and PlaySingleSound gives the
 * clip to the shared audio source if the "sound_on" setting allows it. buildSFXManager prepares
 * the source and clips these calls depend on. awake and onDestroy keep `instance` pointing at a
 * single manager that survives scene changes.
 */
#include "sfx_manager.h"

#include <unordered_map>

#include "audio_content.h"
#include "audio_log.h"

namespace {
using Method = void (SFXManager::*)();
// Built on the first call and kept for the rest of the run. The keys are views of string literals,
// so they stay valid as long as the table.
const std::unordered_map<std::string_view, Method>& methods() {
  static const std::unordered_map<std::string_view, Method> table = {
      {"SwapAudio", &SFXManager::SwapAudio},
      {"SwapBackAudio", &SFXManager::SwapBackAudio},
      {"CookieCrushAudio", &SFXManager::CookieCrushAudio},
      {"BombBreakerAudio", &SFXManager::BombBreakerAudio},
      {"BombExplodeAudio", &SFXManager::BombExplodeAudio},
      {"ColRowBreakerAudio", &SFXManager::ColRowBreakerAudio},
      {"ColRowBreakerExplodeAudio", &SFXManager::ColRowBreakerExplodeAudio},
      {"RainbowAudio", &SFXManager::RainbowAudio},
      {"RainbowExplodeAudio", &SFXManager::RainbowExplodeAudio},
      {"DropAudio", &SFXManager::DropAudio},
      {"WaffleExplodeAudio", &SFXManager::WaffleExplodeAudio},
      {"CollectTargetAudio", &SFXManager::CollectTargetAudio},
      {"CageExplodeAudio", &SFXManager::CageExplodeAudio},
      {"GingerbreadExplodeAudio", &SFXManager::GingerbreadExplodeAudio},
      {"GingerbreadAudio", &SFXManager::GingerbreadAudio},
      {"MarshmallowExplodeAudio", &SFXManager::MarshmallowExplodeAudio},
      {"ChocolateExplodeAudio", &SFXManager::ChocolateExplodeAudio},
      {"RockCandyExplodeAudio", &SFXManager::RockCandyExplodeAudio},
      {"CollectibleExplodeAudio", &SFXManager::CollectibleExplodeAudio},
      {"PopupTargetAudio", &SFXManager::PopupTargetAudio},
      {"PopupCompletedAudio", &SFXManager::PopupCompletedAudio},
      {"PopupWinAudio", &SFXManager::PopupWinAudio},
      {"PopupLoseAudio", &SFXManager::PopupLoseAudio},
      {"PopupNoMatchesAudio", &SFXManager::PopupNoMatchesAudio},
      {"CoinAddAudio", &SFXManager::CoinAddAudio},
      {"PopupLevelSkippedAudio", &SFXManager::PopupLevelSkippedAudio},
      {"SingleBoosterAudio", &SFXManager::SingleBoosterAudio},
      {"RowBoosterAudio", &SFXManager::RowBoosterAudio},
      {"ColumnBoosterAudio", &SFXManager::ColumnBoosterAudio},
      {"RainbowBoosterAudio", &SFXManager::RainbowBoosterAudio},
      {"OvenBoosterAudio", &SFXManager::OvenBoosterAudio},
      {"amazingAudio", &SFXManager::amazingAudio},
      {"exellentAudio", &SFXManager::exellentAudio},
      {"greatAudio", &SFXManager::greatAudio},
      {"Star1Audio", &SFXManager::Star1Audio},
      {"Star2Audio", &SFXManager::Star2Audio},
      {"Star3Audio", &SFXManager::Star3Audio},
      {"CoinPayAudio", &SFXManager::CoinPayAudio},
      {"ButtonClickAudio", &SFXManager::ButtonClickAudio},
  };
  return table;
}
}  // namespace

// Two parallel lists do the work: the position of `name` in kClipNames picks the address at the
// same position in `fields`. For example, "itemCrush" is at index 2, and so is &itemCrush.
SFXManager::Clip* SFXManager::clipField(std::string_view name) {
  Clip* fields[] = {&tap,
                    &tapBck,
                    &itemCrush,
                    &bomb,
                    &bombExplode,
                    &colRowBreaker,
                    &colRowBreakerExplode,
                    &rainbow,
                    &rainbowExplode,
                    &drop,
                    &waffleExplode,
                    &collectTarget,
                    &cageExplode,
                    &gingerbreadExplode,
                    &gingerbread,
                    &marshmallowExplode,
                    &chocolateExplode,
                    &rockCandyExplode,
                    &collectibleExplode,
                    &Target,
                    &completed,
                    &Win,
                    &Lose,
                    &NoMatch,
                    &coinAdd,
                    &UIPopupLevelSkipped,
                    &singleBooster,
                    &rowBooster,
                    &columnBooster,
                    &rainbowBooster,
                    &ovenBooster,
                    &amazing,
                    &exellent,
                    &great,
                    &star1,
                    &star2,
                    &star3,
                    &coinPay,
                    &Click};
  // This compares lengths only. Swapping two entries in one list still compiles and assigns clips
  // to the wrong fields.
  static_assert(sizeof(fields) / sizeof(fields[0]) == kClipNames.size());
  for (size_t i = 0; i < kClipNames.size(); ++i)
    if (name == kClipNames[i]) return fields[i];
  return nullptr;
}

// The match is exact and covers only the names in the table, so "PlaySingleSound" returns false.
// True means the method ran, not that a sound was heard, because the setting or the throttle may
// have stopped it.
bool SFXManager::Call(std::string_view method) {
  auto it = methods().find(method);
  if (it == methods().end()) return false;
  (this->*(it->second))();
  return true;
}

void SFXManager::awake() {
  // A second manager, such as one built when a scene loads again, removes its whole object and
  // returns before it can replace the first.
  if (instance && instance.get() != this) {
    engine().destroy(gameObject());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

void SFXManager::onDestroy() {
  // A duplicate removed by awake also ends here, and without this test it would clear the
  // reference to the manager still in use.
  if (instance.get() == this) instance = nullptr;
}

void SFXManager::PlaySingleSound(const Clip& clip) {
  // Read on every play, so a changed switch counts from the next sound. A missing key reads as 0
  // and means silence.
  if (engine().settings().getInt("sound_on", 0) != 1) return;
  tc::AudioSource* src = efxSource.get();
  if (!src || !clip) return;
  src->playOneShot(clip);
  noteEffectStarted(clip->name);
}

// With a delay of 0.3, calls at 0, 0.1 and 0.2 s give one start, and a call at 0.4 s gives
// another. Calls that are held back are dropped, not queued.
void SFXManager::throttled(bool& flag, const Clip& clip) {
  if (flag) return;
  // The flag goes up even if PlaySingleSound then returns early, so the wait runs with the sound
  // switched off too.
  flag = true;
  PlaySingleSound(clip);
  startCoroutine(unblockAfter(&flag, delay));
}

tc::Task SFXManager::unblockAfter(bool* flag, float seconds) {
  co_await tc::wait::seconds(seconds);
  *flag = false;
}

void buildSFXManager(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  auto* src = root.addComponent<tc::AudioSource>();
  // Effects sit above the music but leave room for a cascade to stack without hitting the limiter.
  src->volume = SFXManager::kEffectVolume;
  auto* m = root.addComponent<SFXManager>();
  m->efxSource = src;
  // The result needs no null check because every name comes from kClipNames, the list clipField
  // searches.
  for (const char* name : SFXManager::kClipNames) *m->clipField(name) = effectClip(e, name);
}
