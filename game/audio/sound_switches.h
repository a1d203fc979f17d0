#pragma once
// The sound and music switches: small components bound to settings keys that turn effects or
// music on and off and show the state on their button.
#include <memory>
#include <string>

#include "tc/components.h"
#include "tc/ui.h"

// An empty base for the two on/off buttons.
class NOnOff : public tc::Component {};

// The settings popup's switches. `key` keeps the state (1 on, 0 off); `label`, when set, reads
// `onText` or `offText` so the state shows in words as well as in the picture.
class NOnOffSwitch : public NOnOff {
 public:
  std::string key;
  std::shared_ptr<tc::Sprite> on, off;
  tc::Ref<tc::Image> image;
  tc::Ref<tc::Text> label;
  std::string onText, offText;
  bool isEnable = true;

  void start() override;
  void Check();

 protected:
  // The state kept under `key`, and keeping it.
  virtual bool stored() const;
  virtual void apply(bool enabled);
};

// Music: off silences the music engine and keeps it silent across scenes; on brings back the
// music the scene asked for. The game's one music switch (sound_settings), whatever `key` says.
class NOnOffMusic : public NOnOffSwitch {
 protected:
  bool stored() const override;
  void apply(bool enabled) override;
};

// Sound: off silences everything the game plays, music included. The game's one sound switch.
class NOnOffSound : public NOnOffSwitch {
 protected:
  bool stored() const override;
  void apply(bool enabled) override;
};

// Makes a pill button a music or sound switch: green when on, red when off, its label saying which.
NOnOffMusic* attachMusicSwitch(tc::Button& button);
NOnOffSound* attachSoundSwitch(tc::Button& button);

class SpriteSwapper : public tc::Component {
 public:
  std::shared_ptr<tc::Sprite> enabledSprite, disabledSprite;
  bool m_swapped = false;
  tc::Ref<tc::Image> m_image;
  void SwapSprite();
};

// A button that flips a setting and swaps its picture; the two kinds differ in what they flip.
class SwitchButton : public tc::Component {
 public:
  tc::Ref<SpriteSwapper> m_spriteSwapper;
  bool m_on = false;
  void start() override;
  virtual void Toggle() = 0;
  void ToggleSprite();

 protected:
  virtual bool stored() const = 0;
};

// "sound_on": every sound, music included, through the listener volume (the one sound switch).
class SoundButton : public SwitchButton {
 public:
  void Toggle() override;

 protected:
  bool stored() const override;
};

// "music_on": the source of the object "BGSoundFX" and the music engine (the one music switch).
class MusicButton : public SwitchButton {
 public:
  void Toggle() override;

 protected:
  bool stored() const override;
};

class SoundController : public tc::Component {
 public:
  tc::Ref<tc::GameObject> musicOn, musicOff;
  tc::Ref<tc::AudioSource> bgMusic;
  std::shared_ptr<tc::AudioClip> backGround;
  void start() override;
  void mute_Btn();
  void unmute_Btn();
  void on_click() {}

 private:
  void show(bool audible);
};

class BackgroundMusic : public tc::Component {
 public:
  tc::Ref<tc::AudioSource> bgMusic;
  void start() override;
};

// First launch: both switches start on. Later launches leave them as the player set them.
class InitialSoundSettings : public tc::Component {
 public:
  void awake() override;
};
