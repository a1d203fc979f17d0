// The effect manager: messages, throttles, the "sound_on" key, and the small switch components.
#include <gtest/gtest.h>

#include <set>

#include "audio_fixture.h"
#include "audio_log.h"
#include "sfx_manager.h"
#include "sound_switches.h"

using namespace audio_test;

namespace {

// An engine holding one SFXManager that is ready to play: its source is set, each clip field named
// in kClipNames is filled, and "sound_on" is 1. The tests judge it by the log of started effects
// and by the mixer's voices.
struct SfxFixture : Fixture {
  SFXManager* sfx = nullptr;
  SfxFixture() {
    tc::GameObject* go = e.createObject("SFXManager");
    auto* src = go->addComponent<tc::AudioSource>();
    sfx = go->addComponent<SFXManager>();
    sfx->efxSource = src;
    // The clip is given the name of the field it goes into, so a test can tell from the log which
    // field an operation played.
    for (const char* name : SFXManager::kClipNames) *sfx->clipField(name) = clip(name, 0.2);
    e.settings().setInt("sound_on", 1);
    // Empties the log, so the first count in a test holds only what that test started.
    takeStartedEffects();
  }
  // Taking the log empties it, entries with other names included. A second call without a new
  // sound in between gives 0, and asking for one clip discards what was logged for the others.
  int started(const std::string& name) {
    int n = 0;
    for (auto& s : takeStartedEffects()) n += s == name;
    return n;
  }
};

}  // namespace

// The crunch is blocked at 0.2 s and free at 0.35 s after the first one. The refused call at 0.2 s
// must not restart the delay: if it did, only 0.15 s would have passed at the last try, and that
// would be refused too.
TEST(SFXManager, TenPiecesInOneFrameMakeOneCrunchAndTheNextWaitsForTheDelay) {
  SfxFixture f;
  tc::GameObject* byName = f.e.find("SFXManager");
  // The ten messages arrive with no frame run between them, so the throttle has to take effect
  // inside the first call and not at the next update.
  for (int i = 0; i < 10; ++i) byName->sendMessage("CookieCrushAudio");
  EXPECT_EQ(f.started("itemCrush"), 1);
  EXPECT_EQ(f.playing("itemCrush"), 1);
  f.run(0.2f);
  f.sfx->CookieCrushAudio();
  EXPECT_EQ(f.started("itemCrush"), 0) << "still blocked 0.2 s later";
  f.sfx->BombExplodeAudio();
  EXPECT_EQ(f.started("bombExplode"), 1) << "the throttles are independent";
  f.run(0.15f);
  f.sfx->CookieCrushAudio();
  EXPECT_EQ(f.started("itemCrush"), 1) << "0.35 s after the first it sounds again";
  f.sfx->SwapAudio();
  f.sfx->SwapAudio();
  EXPECT_EQ(f.started("tap"), 2) << "unthrottled sounds overlap";
}

TEST(SFXManager, SoundOffPlaysNothingButTheThrottlesStillRun) {
  SfxFixture f;
  f.e.settings().setInt("sound_on", 0);
  f.sfx->DropAudio();
  EXPECT_TRUE(f.sfx->playingDrop);
  EXPECT_EQ(f.e.mixer().voiceCount(), 0u);
  f.run(0.35f);
  EXPECT_FALSE(f.sfx->playingDrop);
  f.e.settings().deleteKey("sound_on");
  f.sfx->ButtonClickAudio();
  EXPECT_EQ(f.e.mixer().voiceCount(), 0u) << "no key reads as off";
}

// Operations are reached by string through Call, so the spelling and letter case of these names
// are part of what callers depend on. Renaming a method or dropping it from the lookup makes Call
// return false here.
TEST(SFXManager, EveryOperationOfTheTableIsAnsweredByNameAndASecondManagerLeaves) {
  SfxFixture f;
  const char* ops[] = {"SwapAudio",
                       "SwapBackAudio",
                       "CookieCrushAudio",
                       "BombBreakerAudio",
                       "BombExplodeAudio",
                       "ColRowBreakerAudio",
                       "ColRowBreakerExplodeAudio",
                       "RainbowAudio",
                       "RainbowExplodeAudio",
                       "DropAudio",
                       "WaffleExplodeAudio",
                       "CollectTargetAudio",
                       "CageExplodeAudio",
                       "GingerbreadExplodeAudio",
                       "GingerbreadAudio",
                       "MarshmallowExplodeAudio",
                       "ChocolateExplodeAudio",
                       "RockCandyExplodeAudio",
                       "CollectibleExplodeAudio",
                       "PopupTargetAudio",
                       "PopupCompletedAudio",
                       "PopupWinAudio",
                       "PopupLoseAudio",
                       "PopupNoMatchesAudio",
                       "CoinAddAudio",
                       "PopupLevelSkippedAudio",
                       "SingleBoosterAudio",
                       "RowBoosterAudio",
                       "ColumnBoosterAudio",
                       "RainbowBoosterAudio",
                       "OvenBoosterAudio",
                       "amazingAudio",
                       "exellentAudio",
                       "greatAudio",
                       "Star1Audio",
                       "Star2Audio",
                       "Star3Audio",
                       "CoinPayAudio",
                       "ButtonClickAudio"};
  // A set, so a clip heard twice counts once. Its size can only match kClipNames if the operations
  // between them reach as many different clips as there are clip fields.
  std::set<std::string> clips;
  for (const char* op : ops) {
    ASSERT_TRUE(f.sfx->Call(op)) << op;
    for (auto& s : takeStartedEffects()) clips.insert(s);
  }
  EXPECT_EQ(clips.size(), SFXManager::kClipNames.size()) << "each operation has a clip of its own";
  EXPECT_FALSE(f.sfx->Call("NoSuchAudio"));
  f.sfx->Target = nullptr;
  f.sfx->PopupTargetAudio();  // an empty clip field plays nothing
  EXPECT_TRUE(takeStartedEffects().empty());

  tc::GameObject* second = f.e.createObject("SFXManager");
  second->addComponent<SFXManager>();
  // The Ref is taken while the object still exists. After the step the raw pointer may dangle,
  // whereas the Ref turns false once its object is gone.
  tc::Ref<tc::GameObject> secondRef(second);
  f.step();
  EXPECT_EQ(SFXManager::instance.get(), f.sfx);
  EXPECT_FALSE(secondRef) << "a second manager removes itself";
}

// The key is deleted first because the fixture has already written it. Reading with a default of
// -1 tells a missing key from a stored 0. No frame is run before the checks, so the component has
// to write its values while it is being added. The second component then finds both keys at 0 and
// must leave them so.
TEST(SoundSettings, FirstLaunchSwitchesAreWrittenOnceAndNeverOverwritten) {
  SfxFixture f;
  f.e.settings().deleteKey("sound_on");
  f.e.createObject("InitialSoundSettings")->addComponent<InitialSoundSettings>();
  EXPECT_EQ(f.e.settings().getInt("sound_on", -1), 1);
  EXPECT_EQ(f.e.settings().getInt("music_on", -1), 1);
  f.e.settings().setInt("sound_on", 0);
  f.e.settings().setInt("music_on", 0);
  f.e.createObject("InitialSoundSettings")->addComponent<InitialSoundSettings>();
  EXPECT_EQ(f.e.settings().getInt("sound_on", -1), 0);
  EXPECT_EQ(f.e.settings().getInt("music_on", -1), 0);
}

TEST(SoundSettings, ButtonsControllerAndBackgroundMusicFollowTheirKeys) {
  SfxFixture f;
  // SoundButton: the listener volume and "sound_on".
  tc::GameObject* sb = f.e.createObject("SoundButton");
  auto* img = sb->addComponent<tc::Image>();
  auto* swap = sb->addComponent<SpriteSwapper>();
  // Two separate sprite objects, because the check below compares pointers and could not tell a
  // shared one apart.
  swap->enabledSprite = std::make_shared<tc::Sprite>();
  swap->disabledSprite = std::make_shared<tc::Sprite>();
  auto* button = sb->addComponent<SoundButton>();
  f.step();
  EXPECT_TRUE(button->m_on);
  // Switching off goes two ways: the mixer's master volume drops to 0 at once, and the stored key
  // becomes 0 so that the choice is kept.
  button->Toggle();
  EXPECT_EQ(f.e.mixer().masterVolume(), 0);
  EXPECT_EQ(f.e.settings().getInt("sound_on", -1), 0);
  // The picture is moved on its own here: the image ends on enabledSprite while "sound_on" is
  // still 0.
  button->ToggleSprite();
  EXPECT_EQ(img->sprite, swap->enabledSprite);

  // SoundController with "Music" = 1: silent loop, the "off" object shown; mute_Btn brings it back.
  f.e.settings().setInt("Music", 1);
  tc::GameObject* on = f.e.createObject("On");
  tc::GameObject* off = f.e.createObject("Off");
  tc::GameObject* sc = f.e.createObject("Controller");
  // The fields are filled between adding the component and the first step, which is when the
  // controller acts on them. It provides bgMusic itself; the test never assigns it.
  auto* ctl = sc->addComponent<SoundController>();
  ctl->musicOn = on;
  ctl->musicOff = off;
  ctl->backGround = clip("loop", 1);
  f.step();
  ASSERT_TRUE(ctl->bgMusic);
  // Muted means volume 0 on a source that keeps playing, so unmuting needs no restart. The "Music"
  // key runs opposite to "music_on": 1 is silent and 0 is audible, hence the 0 expected after
  // mute_Btn.
  EXPECT_TRUE(ctl->bgMusic->isPlaying());
  EXPECT_EQ(ctl->bgMusic->volume, 0);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  ctl->mute_Btn();
  EXPECT_EQ(ctl->bgMusic->volume, 1);
  EXPECT_EQ(f.e.settings().getInt("Music", -1), 0);

  // BackgroundMusic and MusicButton act on the source of "BGSoundFX".
  tc::GameObject* bg = f.e.createObject("BGSoundFX");
  auto* src = bg->addComponent<tc::AudioSource>();
  // Starts at half volume so that the 1 expected below can only come from BackgroundMusic.
  src->volume = 0.5f;
  f.e.createObject("BG")->addComponent<BackgroundMusic>();
  f.step();
  EXPECT_EQ(src->volume, 1);
  // Set before the button is created, so that it starts in the on state and Toggle turns the music
  // off: volume 1 to 0, key 1 to 0.
  f.e.settings().setInt("music_on", 1);
  tc::GameObject* mb = f.e.createObject("MusicButton");
  mb->addComponent<tc::Image>();
  mb->addComponent<SpriteSwapper>();
  auto* music = mb->addComponent<MusicButton>();
  f.step();
  music->Toggle();
  EXPECT_EQ(src->volume, 0);
  EXPECT_EQ(f.e.settings().getInt("music_on", -1), 0);
}
