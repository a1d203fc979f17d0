/*
 * Plays effects on a ring of child sources. PlaySoundById finds an entry in the dictionary and
 * plays it at most once between resets, while PlaySound searches GameClips by clip name without
 * that limit. Both set up the ring first and end in playOn, which fills the current source, logs
 * the clip and moves the ring on.
 */
#include "oc_sound_data.h"

#include "audio_log.h"
#include "audio_random.h"
#include "tc/engine.h"

void OcSoundData::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  soundDictionary.clear();
  // The dictionary points into clips, so that vector must not grow or be reordered afterwards. Of
  // two entries with the same name, the later one wins.
  for (OcSoundEffectClip& c : clips) soundDictionary[c.name] = &c;
  audioSources.clear();
  for (int i = 0; i < kSourceCount; ++i) {
    tc::GameObject* child = engine().createObject("Sound Effect Source " + std::to_string(i), gameObject());
    audioSources.emplace_back(child->addComponent<tc::AudioSource>());
  }
}

tc::AudioSource* OcSoundData::CurrentAudioSource() const {
  if (audioSources.empty()) return nullptr;
  return audioSources[static_cast<size_t>(currentSourceIndex)].get();
}

// Index 34 wraps to 0, so the 36th sound takes over the first source.
void OcSoundData::advanceSource() { currentSourceIndex = (currentSourceIndex + 1) % kSourceCount; }

tc::AudioSource* OcSoundData::playOn(std::shared_ptr<tc::AudioClip> clip, tc::Vec2 position, bool randomPitch,
                                     float volume) {
  tc::AudioSource* s = CurrentAudioSource();
  if (!s) return nullptr;
  s->volume = volume;
  s->clip = std::move(clip);
  // A draw of 0 gives pitch 0.75 and one of 0.5 gives 1.0.
  s->pitch = randomPitch ? audioRandom().value() * 0.5f + 0.75f : 1.0f;
  s->play();
  const tc::Camera* cam = engine().mainCamera();
  const float z = cam ? cam->gameObject()->transform().position().z : 0.f;
  s->gameObject()->transform().setPosition({position.x, position.y, z});
  if (s->clip) noteEffectStarted(s->clip->name);
  advanceSource();
  return s;
}

tc::AudioSource* OcSoundData::PlaySound(const std::string& soundName, tc::Vec2 position, bool randomPitch,
                                        float volume) {
  Initialize();
  std::shared_ptr<tc::AudioClip> clip;
  for (auto& c : GameClips)
    if (c && c->name == soundName) {
      clip = c;
      break;
    }
  return playOn(clip, position, randomPitch, volume);
}

tc::AudioSource* OcSoundData::PlaySoundById(const std::string& soundName, tc::Vec2 position, bool randomPitch) {
  Initialize();
  auto it = soundDictionary.find(soundName);
  if (it == soundDictionary.end()) return nullptr;
  OcSoundEffectClip& e = *it->second;
  // A repeat before ResetPlayStatus uses up neither a source nor a variant.
  if (e.hasBeenPlayed) return nullptr;
  e.hasBeenPlayed = true;
  std::shared_ptr<tc::AudioClip> clip;
  if (!e.audioClip.empty()) {
    // Three variants play as 0, 1, 2, 0.
    clip = e.audioClip[static_cast<size_t>(e.currentIndex) % e.audioClip.size()];
    e.currentIndex = (e.currentIndex + 1) % static_cast<int>(e.audioClip.size());
  }
  return playOn(clip, position, randomPitch, 1);
}

void OcSoundData::ResetPlayStatus() {
  for (OcSoundEffectClip& c : clips) c.hasBeenPlayed = false;
}
