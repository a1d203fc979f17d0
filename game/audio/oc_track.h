#pragma once
// One logical music track: two audio sources on the music engine's object. New clips alternate
// between them, so a clip that is longer than its bar rings on under the next one.
#include <memory>

#include "core_kit/ox_delegate.h"
#include "tc/components.h"
#include "tc/object.h"

enum class TrackType : int { Ruby = 0, Topaz = 1, Emerald = 2, Sapphire = 3, Ivory = 4, Obsidian = 5 };
inline constexpr int kTrackTypeCount = 6;
const char* trackTypeName(TrackType t);

class OcTrack : public Ox::LifeToken {
 public:
  // A track at full volume plays its sources at this level, which keeps the music under the
  // effects; Volume() itself stays 0..1.
  static constexpr float kMusicLevel = 0.7f;
  OcTrack(TrackType type, tc::GameObject* owner);

  tc::Ref<tc::AudioSource> audioSource1, audioSource2;
  TrackType type;
  float volumeTarget = 0;
  float volumeChangePerSecond = 0;
  Ox::VoidDelegate onChangeComplete;

  // The source that received the latest clip (audioSource1 before any).
  tc::AudioSource* CurrentAudioSource() const;
  float Volume() const { return _Volume; }
  void Volume(float v);
  float Pan() const { return _Pan; }
  void Pan(float p);

  void SetAndPlayClip(std::shared_ptr<tc::AudioClip> audioClip, bool loop, float delay);
  void SetClip(std::shared_ptr<tc::AudioClip> audioClip, bool loop);
  void SwitchAudioSource();
  void Play();
  void FadeIn(float time, float startVolume);
  void FadeOut(float time);
  void StopAll();
  void SetVolumeTarget(float volumeTarget, float timeToChange, const Ox::VoidDelegate& onChangeComplete = {});
  void RunVolumeChange();
  void EndVolumeChange();

 private:
  // The ramp's timer callbacks, bound once (each ramp looks them up again).
  const Ox::VoidDelegate& runDelegate();
  const Ox::VoidDelegate& endDelegate();
  Ox::VoidDelegate run_, end_;
  tc::Ref<tc::GameObject> owner_;
  tc::Ref<tc::AudioSource> _currentAudioSource;
  float _Volume = 1;
  float _Pan = 0;
};
