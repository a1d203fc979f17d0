#pragma once
// The music engine: endless set music in bars, cross-faded rendered pieces, ambient loops, the
// music and sound switches and a small bank of named effects. Every volume change is a ramp on
// System-space timers, so music keeps its time while the game is paused.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "oc_set.h"
#include "oc_sound_data.h"
#include "oc_track.h"
#include "tc/components.h"
#include "tc/object.h"
#include "tc/types.h"

class OxCanary : public tc::Component {
 public:
  static constexpr const char* tSound = "tSound";
  static constexpr const char* tMusic = "tMusic";
  static constexpr const char* kPrefab = "Canary";

  tc::Ref<OcSet> currentSet;
  std::vector<std::string> mapMusics{"Overworld1", "Overworld2"};
  int bgMusicId = -1;
  bool _IsSoundEnabled = true, _IsMusicEnabled = true;
  std::string currentRenderTrackId;
  std::vector<tc::Ref<tc::AudioSource>> fadeOutList;
  bool _SoundEffectDataFirstGet = false;
  tc::Ref<OcSoundData> _SoundEffectData;
  std::unique_ptr<OcTrack> RenderedTrack1, RenderedTrack2, BGAmbientTrack;
  OcTrack* _RenderedTrack = nullptr;
  float defaultSetLength = 25.6f;
  std::vector<std::shared_ptr<tc::AudioClip>> renderedClips;
  std::map<std::string, std::shared_ptr<tc::AudioClip>> clipDictionary;

  // The engine, made from the resource "Canary" on first use.
  static OxCanary& Singleton();
  static OxCanary* instanceIfAny();

  static bool IsMusicEnabled();
  static void IsMusicEnabled(bool on);
  static bool IsSoundEnabled();
  static void IsSoundEnabled(bool on);
  static void EnableMusic();
  static void DisableMusic();
  static void EnableSoundEffects();
  static void DisableSoundEffects();
  static void Mute();
  static void Resume();
  static void StartMusic();
  static void StopMusic();
  void SwitchToCombat();
  void SwitchToAmbience();
  void PlayMapMusic();
  static void PlayRenderedMusic(const std::string& trackName);
  static void PlayRenderedMusic(const std::string& trackName, float fadeOut);
  static void PlayRenderedMusic(const std::string& trackName, float fadeIn, float fadeOut);
  void SwitchRenderedTrack();
  void PlayBGMusic(int zoneID);
  void PlayBGMusic(const std::string& ambientName);
  void StopBGMusic();
  static void SetPosition();
  static void SetPosition(tc::Vec3 position);
  static tc::AudioSource* PlaySoundEffect(const std::string& name, bool randomPitch);
  static tc::AudioSource* PlaySoundClips(const std::string& name, bool randomPitch);
  static tc::AudioSource* PlaySoundGameClips(const std::string& name, bool randomPitch, float volume = 1);
  static tc::AudioSource* PlaySoundGameClips(const std::string& name, tc::Vec2 position, bool randomPitch);
  static void FadeAudioOut(tc::AudioSource* audioSource);
  void RecalibrateTimers();
  OcTrack* TrackOf(TrackType type);
  OcSet* SetOf(SetType type);

  // --- which music a scene wants (ours): the map's pieces or the level's sets. The music switch
  // brings back exactly that when it is turned on again.
  enum class SceneMusic { None, Map, Sets };
  // Set music with its calm layers; the tense layer comes in with SwitchToCombat.
  void PlayLevelMusic();
  // The music switch of the settings popup: off silences everything and keeps it silent through
  // scene changes; on restarts what the scene asked for.
  static void SetMusicSwitch(bool on);
  SceneMusic wantedMusic() const { return wantedMusic_; }

  // Bar scheduling, run by its own System timer.
  void ExecuteNextBar();
  void AutoChangeToNewSet();
  std::vector<OcSet*> Sets();
  const std::vector<std::unique_ptr<OcTrack>>& Tracks();
  OcSoundData* SoundEffectData();
  // The track whose source plays that mixer voice ("Ruby" … "Obsidian", "Rendered1", "Rendered2",
  // "Ambient"), or "" when the engine does not own it.
  std::string trackOfVoice(tc::VoiceId voice);

  void Initialize();
  void update() override;
  void onDestroy() override;

 private:
  // The bar timer's callback, bound once: update() looks for it every frame.
  const Ox::VoidDelegate& barCallback();
  Ox::VoidDelegate barCallback_;
  void setTracksVolume(float target, float seconds);
  // The tune and the tense layer to these volumes; rendered and ambient music out over 3 s.
  void crossLayers(float ruby, float obsidian, float seconds);
  std::vector<tc::Ref<OcSet>> sets_;
  bool setsLooked_ = false;
  std::vector<std::unique_ptr<OcTrack>> tracks_;
  SceneMusic wantedMusic_ = SceneMusic::None;
};
