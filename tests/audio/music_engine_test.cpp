// The music engine: bars, two sources per track, ramps, rendered and ambient music, the bank.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_content.h"
#include "audio_fixture.h"
#include "core_kit/ox_time.h"
#include "scene_music.h"
#include "sound_switches.h"

using namespace audio_test;

// A bar change is seen from outside the engine: both sets carry a Ruby clip, so each new bar gives
// Ruby's current source a new voice id.
TEST(MusicEngine, EachBarStartsOneBarLengthAfterThePrevious) {
  Fixture f;
  // 25.6 s and 12.8 s sets that lead to each other.
  OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set2}, {{TrackType::Ruby, clip("long", 1)}}},
                          {SetType::Set2, 12.8f, {SetType::Set1}, {{TrackType::Ruby, clip("short", 1)}}}});
  std::vector<std::pair<double, float>> starts;  // time, length of the set that started
  tc::VoiceId last = c.TrackOf(TrackType::Ruby)->CurrentAudioSource()->voiceId();
  // Timed from the first change on: the bar made with the engine starts before the first frame.
  for (int i = 0; i < 60 * 90; ++i) {
    f.step();
    const tc::VoiceId v = c.TrackOf(TrackType::Ruby)->CurrentAudioSource()->voiceId();
    // currentSet is already the set that has just begun, so each entry pairs a start time with the
    // length of the bar that follows it.
    if (v != last) starts.emplace_back(f.e.time().time, c.currentSet->lengthInSeconds);
    last = v;
  }
  // Ninety seconds are enough whichever set comes first: from Set1 the changes fall near 25.6,
  // 38.4, 64 and 76.8 s, and from Set2 the first comes at 12.8 s.
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 1; i < starts.size(); ++i) {
    // The gap is held against the length of the bar that opened it, entry i - 1. The window is
    // centred half a frame late, so a 25.6 s bar may last from about 25.599 to 25.618 s.
    const double gap = starts[i].first - starts[i - 1].first;
    // The timer drops each frame's overshoot, so a bar may start up to a frame late.
    EXPECT_NEAR(gap, starts[i - 1].second + Fixture::kDt / 2, Fixture::kDt / 2 + 1e-3) << "bar " << i;
    EXPECT_NE(starts[i].second, starts[i - 1].second) << "the sets alternate";
  }
}

TEST(MusicEngine, AClipLongerThanItsBarRingsOnUnderTheNext) {
  Fixture f;
  // A 30 s clip in a 25.6 s bar overlaps the next bar by 4.4 s; the set leads to itself, so the
  // same clip name then counts twice.
  OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set1}, {{TrackType::Ruby, clip("thirty", 30)}}}});
  OcTrack* ruby = c.TrackOf(TrackType::Ruby);
  // The pointer tells which source is current, while the voice id follows this one playing of the
  // clip after the track has moved to its other source.
  tc::AudioSource* first = ruby->CurrentAudioSource();
  const tc::VoiceId firstVoice = first->voiceId();
  f.run(26);
  EXPECT_NE(ruby->CurrentAudioSource(), first) << "the next bar went to the other source";
  EXPECT_EQ(f.playing("thirty"), 2) << "both bars sound at once";
  ASSERT_TRUE(f.e.mixer().position(firstVoice));
  // The first voice must have run on without a cut or restart: it stands at 26 s, while the second
  // bar's voice is only about 0.4 s in.
  EXPECT_NEAR(*f.e.mixer().position(firstVoice), 26.0, 0.05);
  f.run(4.5f);  // 30.5 s: the first clip has ended, 4.4 s into the second bar
  EXPECT_FALSE(f.e.mixer().isPlaying(firstVoice));
  EXPECT_EQ(f.playing("thirty"), 1);
}

TEST(MusicEngine, RecalibrationLinesTheNextBarUpWithWhereTheClipIs) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set1}, {{TrackType::Ruby, clip("bar", 30)}}}});
  f.run(2);
  tc::AudioSource* playing = c.TrackOf(TrackType::Ruby)->CurrentAudioSource();
  // At 2 s the bar still has 23.6 s to go by its timer. With the clip moved to 20 s, only 5.6 s
  // are left, and that is what recalibrating must yield.
  playing->setTime(20);  // the clip ran ahead of the bar timer (a stalled frame, a device hiccup)
  c.RecalibrateTimers();
  f.run(5.5f);
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->CurrentAudioSource(), playing) << "not yet: 25.5 s into the clip";
  // Now 25.7 s into the clip, just past the bar's end. Without the recalibration the change would
  // still be some 18 s away.
  f.run(0.2f);
  EXPECT_NE(c.TrackOf(TrackType::Ruby)->CurrentAudioSource(), playing) << "the next bar came at 25.6 s of the clip";
}

TEST(MusicEngine, BarsGoOnAfterEveryTimerWasDropped) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1, 12.8f, {SetType::Set1}, {{TrackType::Ruby, clip("bar", 14)}}}});
  f.run(3);
  tc::AudioSource* playing = c.TrackOf(TrackType::Ruby)->CurrentAudioSource();
  // The bar must still end 12.8 s after it began, not 12.8 s after the timers were lost, which
  // would be 15.8 s. The two checks below fall at 12.7 and 12.9 s.
  OxTime::RemoveAll();
  f.run(9.7f);
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->CurrentAudioSource(), playing);
  f.run(0.2f);
  EXPECT_NE(c.TrackOf(TrackType::Ruby)->CurrentAudioSource(), playing) << "the next bar came on time";
}

TEST(MusicEngine, MuteAndResumeRampTheTracksAsTheyShould) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set1}, {{TrackType::Ruby, clip("bar", 30)}}}});
  for (auto& t : c.Tracks()) EXPECT_EQ(t->Volume(), 0) << "the engine starts muted";
  OxCanary::Resume();
  // No frame has run since Resume, so this volume has to be set inside the call itself; the other
  // tracks need frames to rise.
  EXPECT_EQ(c.RenderedTrack1->Volume(), 1) << "rendered track 1 jumps to full at once";
  f.run(0.5f);
  for (auto& t : c.Tracks()) EXPECT_NEAR(t->Volume(), 0.5f, 0.05f) << trackTypeName(t->type);
  EXPECT_NEAR(c.RenderedTrack2->Volume(), 0.5f, 0.05f);
  // 1.1 s in all, a little past the end of the one-second ramp. The exact comparisons need a ramp
  // to finish on its target, not merely near it.
  f.run(0.6f);
  for (auto& t : c.Tracks()) EXPECT_EQ(t->Volume(), 1);
  EXPECT_EQ(c.RenderedTrack2->Volume(), 1);
  // The voices follow the tracks.
  EXPECT_EQ(f.e.mixer().voices().front().volume, OcTrack::kMusicLevel);
  OxCanary::Mute();
  // Checked without a step: muting takes effect within the call and has no ramp.
  for (auto& t : c.Tracks()) EXPECT_EQ(t->Volume(), 0);
  EXPECT_EQ(f.playing("bar"), 1) << "muted music keeps its place";
}

TEST(MusicEngine, RampsRunOnSystemTimeAndAZeroRampDoesNotStop) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set1}, {{TrackType::Ruby, clip("bar", 30)}}}});
  // Only the Game time space is paused. A ramp counted on it would stay at 0 through the 2.5 s
  // below instead of getting halfway.
  OxTime::Pause(TimeSpaceType::Game);
  OxCanary::StartMusic();
  f.run(2.5f);
  EXPECT_NEAR(c.TrackOf(TrackType::Ruby)->Volume(), 0.5f, 0.05f) << "a paused game does not hold the music";
  c.TrackOf(TrackType::Ruby)->FadeOut(0);
  f.step();
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->Volume(), 0);
  EXPECT_EQ(f.playing("bar"), 1) << "FadeOut(0) silences without stopping";
  // The volume is already 0 here, so what this fade adds is the stop at its end; 1.1 s leaves a
  // few frames beyond the one-second ramp.
  c.TrackOf(TrackType::Ruby)->FadeOut(1);
  f.run(1.1f);
  EXPECT_EQ(f.playing("bar"), 0) << "a timed fade-out stops the track";
}

TEST(MusicEngine, RenderedMapAndAmbientMusicStartOnceAndAgainWhenCleared) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set1}, {{TrackType::Ruby, clip("bar", 30)}}}},
                         {clip("Overworld1", 5), clip("Overworld2", 5), clip("BG_Z3", 5)});
  OxCanary::StartMusic();
  f.run(1);
  c.PlayMapMusic();
  // Either of the two map pieces may be chosen, so the test remembers which one and later counts
  // both names together.
  const std::string piece = c.currentRenderTrackId;
  EXPECT_TRUE(piece == "Overworld1" || piece == "Overworld2");
  f.run(0.5f);
  c.PlayMapMusic();
  OxCanary::PlayRenderedMusic(piece);
  f.step();
  EXPECT_EQ(f.playing("Overworld1") + f.playing("Overworld2"), 1) << "asking again does not restart the piece";
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->volumeTarget, 0) << "but the set music still fades out";
  f.run(3.5f);
  EXPECT_EQ(c._RenderedTrack->Volume(), 1) << "the piece faded in over 3 s";
  // Voice ids are compared because the same piece may be picked again, and then its name could not
  // show a restart.
  const tc::VoiceId before = c._RenderedTrack->CurrentAudioSource()->voiceId();
  // The empty track id is what lets the next request through; while it names the playing piece,
  // asking for that piece again changes nothing.
  c.SwitchToAmbience();
  EXPECT_EQ(c.currentRenderTrackId, "");
  c.PlayMapMusic();
  EXPECT_NE(c._RenderedTrack->CurrentAudioSource()->voiceId(), before) << "after the switch a piece starts again";
  f.run(3.5f);
  EXPECT_EQ(f.playing("Overworld1") + f.playing("Overworld2"), 1) << "the old piece faded out and stopped";

  c.PlayBGMusic(3);
  c.PlayBGMusic(3);
  EXPECT_EQ(f.playing("BG_Z3"), 1);
  // Stopping must also forget the zone, or the next request for zone 3 would be ignored like the
  // repeated one above.
  c.StopBGMusic();
  EXPECT_EQ(f.playing("BG_Z3"), 0);
  c.PlayBGMusic(3);
  EXPECT_EQ(f.playing("BG_Z3"), 1);
  c.PlayBGMusic(7);  // no such clip: nothing plays, but the zone is taken
  EXPECT_EQ(c.bgMusicId, 7);
}

TEST(MusicEngine, TheBankPlaysEachEffectOncePerFrameAndItsVariantsInTurn) {
  Fixture f;
  f.canary({}, {}, [](tc::GameObject& root) {
    auto* bank = root.addComponent<OcSoundData>();
    bank->clips.push_back({"pop", {clip("pop_a", 0.2), clip("pop_b", 0.2)}, 0, false});
  });
  // All three calls fall in one frame. The two ignored ones must not advance the variant either,
  // so pop_b is still unplayed.
  for (int i = 0; i < 3; ++i) OxCanary::PlaySoundEffect("pop", true);
  EXPECT_EQ(f.playing("pop_a"), 1);
  EXPECT_EQ(f.playing("pop_b"), 0);
  for (auto& v : f.e.mixer().voices())
    if (v.clip == "pop_a") {
      EXPECT_TRUE(v.pitch >= 0.75f && v.pitch <= 1.25f) << v.pitch;
    }
  // A new frame lifts the once-per-frame limit. The 0.2 s pop_a is still sounding then, so the
  // variants are told apart by name.
  f.step();
  EXPECT_TRUE(OxCanary::PlaySoundEffect("pop", false));
  EXPECT_EQ(f.playing("pop_b"), 1) << "a later frame plays the next variant";
  OxCanary::DisableSoundEffects();
  // This step matters: within the same frame the null result could come from the once-per-frame
  // limit instead of the switch.
  f.step();
  EXPECT_EQ(OxCanary::PlaySoundEffect("pop", false), nullptr);
  // The fallback is 1, so reading 0 proves that the switch was really stored.
  EXPECT_EQ(f.e.settings().getInt("tSound", 1), 0);
}

TEST(MusicEngine, LevelMusicKeepsItsTenseLayerOutUntilTheLevelTurnsTense) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1,
                           25.6f,
                           {SetType::Set1},
                           {{TrackType::Ruby, clip("tune", 30)}, {TrackType::Obsidian, clip("drive", 30)}}}});
  c.PlayLevelMusic();
  f.run(8.1f);
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->Volume(), 1);
  EXPECT_EQ(c.TrackOf(TrackType::Obsidian)->Volume(), 0);
  // The tense layer is added without dropping the tune: Ruby sinks to 0.3 while Obsidian rises to
  // full, and both ramps are over within 20.1 s.
  c.SwitchToCombat();
  f.run(20.1f);
  EXPECT_NEAR(c.TrackOf(TrackType::Ruby)->Volume(), 0.3f, 1e-4);
  EXPECT_EQ(c.TrackOf(TrackType::Obsidian)->Volume(), 1);
}

TEST(MusicEngine, ALevelTurnsTenseAndCalmAgainWithItsMoves) {
  Fixture f;
  OxCanary& c = f.canary({{SetType::Set1,
                           25.6f,
                           {SetType::Set1},
                           {{TrackType::Ruby, clip("tune", 30)}, {TrackType::Obsidian, clip("drive", 30)}}}},
                         {clip("Overworld1", 5), clip("Overworld2", 5)});
  c.PlayMapMusic();
  f.run(4);
  bool tense = false;
  auto* music = f.e.createObject("Scene Music")->addComponent<LevelMusic>();
  // The flag is captured by reference, so changing the local variable is enough for the component
  // to see it in the next step.
  music->isTense = [&tense] { return tense; };
  f.run(9);
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->Volume(), 1);
  EXPECT_EQ(c.TrackOf(TrackType::Obsidian)->Volume(), 0);
  EXPECT_EQ(c._RenderedTrack->Volume(), 0) << "the map piece made way";
  tense = true;  // the last five moves
  f.step();
  // After a single frame the volumes have barely moved, so the targets are checked. Calm returns
  // one frame later, which also shows that an unfinished ramp can be turned round.
  EXPECT_EQ(c.TrackOf(TrackType::Obsidian)->volumeTarget, 1);
  EXPECT_NEAR(c.TrackOf(TrackType::Ruby)->volumeTarget, 0.3f, 1e-6);
  tense = false;  // five more moves bought
  f.step();
  EXPECT_EQ(c.TrackOf(TrackType::Obsidian)->volumeTarget, 0);
  EXPECT_EQ(c.TrackOf(TrackType::Ruby)->volumeTarget, 1);
}

TEST(MusicSwitch, StoredOffMutesAtStartAndKeepsTheNextSceneSilent) {
  for (bool storedOn : {false, true}) {
    Fixture f;
    // Stored before canary() makes the engine, so the music starts with the switch already in this
    // position.
    f.e.settings().setInt("tMusic", storedOn ? 1 : 0);
    OxCanary& c = f.canary({{SetType::Set1, 25.6f, {SetType::Set1}, {{TrackType::Ruby, clip("bar", 30)}}}},
                           {clip("Overworld1", 5), clip("Overworld2", 5)});
    // Asked for even with the music off: in that pass the piece must stay silent now, yet come in
    // once the click turns the music on.
    c.PlayMapMusic();
    tc::GameObject* b = f.e.createObject("MusicButton");
    b->addComponent<tc::Image>();
    auto* sw = attachMusicSwitch(*b->addComponent<tc::Button>());
    sw->label = b->addComponent<tc::Text>();
    f.run(4);
    EXPECT_EQ(OxCanary::IsMusicEnabled(), storedOn);
    EXPECT_EQ(sw->label->text, storedOn ? "Music: On" : "Music: Off");
    // The rendered track may be null while the music is off, so the pointer is tested first and a
    // missing track counts as not playing.
    EXPECT_EQ(c._RenderedTrack && c._RenderedTrack->Volume() == 1, storedOn) << "stored " << storedOn;
    b->getComponent<tc::Button>()->click();
    f.run(4);
    EXPECT_EQ(f.e.settings().getInt("tMusic", -1), storedOn ? 0 : 1) << "the click flipped the stored switch";
    EXPECT_EQ(c._RenderedTrack && c._RenderedTrack->Volume() == 1, !storedOn) << "and the map piece with it";
  }
}

TEST(MusicList, InconsistentSetListsAreRefusedWithAReason) {
  // A valid clip list shared by most cases and by the good list at the end, so a refusal comes
  // from the one rule each case breaks.
  const std::string clip = R"("clips":[{"track":"Ruby","clip":"a"}])";
  struct Case {
    const char* why;
    std::string json;
  } cases[] = {
      {"not json", "{oops"},
      {"no sets", R"({"bpm":150})"},
      {"missing target", R"({"sets":[{"name":"A","type":0,"setsToGoTo":[3],)" + clip + "}]}"},
      {"two of a type", R"({"sets":[{"name":"A","type":0,"setsToGoTo":[0],)" + clip +
                            R"(},{"name":"B","type":0,"setsToGoTo":[0],)" + clip + "}]}"},
      {"all sets but not twelve", R"({"sets":[{"name":"A","type":0,"canGoToAllSets":true,)" + clip + "}]}"},
      {"unknown track", R"({"sets":[{"name":"A","type":0,"setsToGoTo":[0],"clips":[{"track":"Jade","clip":"a"}]}]})"},
      {"type out of range", R"({"sets":[{"name":"A","type":12,"setsToGoTo":[0],)" + clip + "}]}"},
  };
  for (const Case& c : cases) {
    MusicList list;
    // Declared anew for each case, so a reason left by an earlier one cannot pass for this one's.
    std::string err;
    EXPECT_FALSE(parseMusicList(c.json, list, &err)) << c.why;
    EXPECT_FALSE(err.empty()) << c.why;
  }
  // The smallest accepted list: one set that leads to itself, with no bpm given.
  MusicList good;
  std::string err;
  ASSERT_TRUE(parseMusicList(R"({"sets":[{"name":"A","type":0,"lengthInSeconds":12.8,"setsToGoTo":[0],)" + clip + "}]}",
                             good, &err))
      << err;
  EXPECT_EQ(good.sets.size(), 1u);
  EXPECT_FLOAT_EQ(good.sets[0].lengthInSeconds, 12.8f);
}
