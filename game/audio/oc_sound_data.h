#pragma once
// The music engine's optional bank of named sound effects, played on a ring of 35 sources.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tc/components.h"
#include "tc/object.h"
#include "tc/types.h"

class OcSoundData : public tc::Component {
 public:
  struct OcSoundEffectClip {
    std::string name;
    std::vector<std::shared_ptr<tc::AudioClip>> audioClip;  // variants, played in turn
    int currentIndex = 0;
    bool hasBeenPlayed = false;
  };
  static constexpr int kSourceCount = 35;

  std::vector<OcSoundEffectClip> clips;
  std::vector<std::shared_ptr<tc::AudioClip>> GameClips;
  std::map<std::string, OcSoundEffectClip*> soundDictionary;
  std::vector<tc::Ref<tc::AudioSource>> audioSources;
  int currentSourceIndex = 0;

  void Initialize();
  tc::AudioSource* CurrentAudioSource() const;
  tc::AudioSource* PlaySound(const std::string& soundName, tc::Vec2 position, bool randomPitch, float volume);
  tc::AudioSource* PlaySoundById(const std::string& soundName, tc::Vec2 position, bool randomPitch);
  // Every effect may sound again (run once a frame).
  void ResetPlayStatus();

 private:
  tc::AudioSource* playOn(std::shared_ptr<tc::AudioClip> clip, tc::Vec2 position, bool randomPitch, float volume);
  void advanceSource();
  bool initialized_ = false;
};
