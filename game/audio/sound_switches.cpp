/*
 * Ties buttons to the sound and music switches and keeps their pictures in step. In NOnOffSwitch,
 * Check() flips the state, repaints and stores in one go, with the music and sound kinds storing
 * through sound_settings. SwitchButton changes the setting in Toggle() and the picture in
 * ToggleSprite(). SoundController and BackgroundMusic instead set an audio source's volume from
 * the separate key "Music".
 */
#include "sound_switches.h"

#include "ox_canary.h"
#include "sound_settings.h"
#include "tc/engine.h"

// --- NOnOffMusic / NOnOffSound

void NOnOffSwitch::start() {
  // Set to the opposite on purpose: a stored "on" begins as false here, and the flip in Check()
  // makes it true while painting the button.
  isEnable = !stored();
  Check();  // flips back to the stored state and applies it
  if (auto* b = gameObject()->getComponent<tc::Button>()) b->addListener([this] { Check(); });
}

void NOnOffSwitch::Check() {
  const bool was = isEnable;
  isEnable = !isEnable;
  if (tc::Image* img = image.get()) {
    // `was` is the state before the flip, so a switch that was on now shows `off`. A missing
    // sprite leaves the picture unchanged.
    if (auto& pic = was ? off : on) img->sprite = pic;
  }
  if (tc::Text* t = label.get()) t->text = was ? offText : onText;
  apply(isEnable);
}

// Only exactly 1 counts as on; a missing key reads as 1.
bool NOnOffSwitch::stored() const { return engine().settings().getInt(key, 1) == 1; }

void NOnOffSwitch::apply(bool enabled) {
  engine().settings().setInt(key, enabled ? 1 : 0);
  engine().settings().save();
}

bool NOnOffMusic::stored() const { return sound_settings::musicOn(engine().settings()); }
void NOnOffMusic::apply(bool enabled) { sound_settings::setMusicOn(engine(), enabled); }
bool NOnOffSound::stored() const { return sound_settings::soundOn(engine().settings()); }
void NOnOffSound::apply(bool enabled) { sound_settings::setSoundOn(engine(), enabled); }

namespace {
// start() reads the key and paints through these fields, so they must be filled before it runs.
void dress(NOnOffSwitch& sw, tc::Button& button, const char* key, const char* what) {
  tc::Resources& r = button.engine().resources();
  sw.key = key;
  sw.on = r.sprite("UI/button_green");
  sw.off = r.sprite("UI/button_red");
  sw.image = button.gameObject()->getComponent<tc::Image>();
  sw.label = button.gameObject()->getComponentInChildren<tc::Text>();
  sw.onText = std::string(what) + ": On";
  sw.offText = std::string(what) + ": Off";
}
}  // namespace

NOnOffMusic* attachMusicSwitch(tc::Button& button) {
  auto* sw = button.gameObject()->addComponent<NOnOffMusic>();
  dress(*sw, button, "music_on", "Music");
  return sw;
}

NOnOffSound* attachSoundSwitch(tc::Button& button) {
  auto* sw = button.gameObject()->addComponent<NOnOffSound>();
  dress(*sw, button, "sound_on", "Sound");
  return sw;
}

// --- SpriteSwapper and the two toggle buttons

void SpriteSwapper::SwapSprite() {
  tc::Image* img = m_image.get();
  if (!img) img = gameObject()->getComponent<tc::Image>();
  // The first swap shows enabledSprite. SwitchButton swaps at start only when its switch is off,
  // so on such a button enabledSprite is the picture for off.
  if (!m_swapped) {
    if (img) img->sprite = enabledSprite;
    m_swapped = true;
  } else {
    if (img) img->sprite = disabledSprite;
    m_swapped = false;
  }
}

void SwitchButton::start() {
  m_spriteSwapper = gameObject()->getComponent<SpriteSwapper>();
  m_on = stored();
  if (!m_on && m_spriteSwapper) m_spriteSwapper->SwapSprite();
}

void SwitchButton::ToggleSprite() {
  m_on = !m_on;
  if (m_spriteSwapper) m_spriteSwapper->SwapSprite();
}

bool SoundButton::stored() const { return sound_settings::soundOn(engine().settings()); }

void SoundButton::Toggle() {
  m_on = !m_on;
  sound_settings::setSoundOn(engine(), m_on);
}

bool MusicButton::stored() const { return sound_settings::musicOn(engine().settings()); }

void MusicButton::Toggle() {
  m_on = !m_on;
  // The object is optional: without it, or without a source on it, only the setting and the music
  // engine change.
  if (tc::GameObject* go = engine().find("BGSoundFX"))
    if (auto* src = go->getComponent<tc::AudioSource>()) src->volume = m_on ? 1.f : 0.f;
  sound_settings::setMusicOn(engine(), m_on);
}

// --- SoundController and BackgroundMusic

void SoundController::start() {
  tc::AudioSource* src = gameObject()->addComponent<tc::AudioSource>();
  bgMusic = src;
  src->clip = backGround;
  src->loop = true;
  src->play();
  tc::Settings& s = engine().settings();
  // In this key 1 means silent, and 0 or a missing key means audible. Any other value leaves the
  // volume and both objects as they are.
  const bool absent = !s.hasKey("Music");
  const int v = s.getInt("Music", 0);
  auto show = [](tc::GameObject* go, bool on) {
    if (go) go->setActive(on);
  };
  if (!absent && v == 1) {
    src->volume = 0;
    show(musicOn.get(), false);
    show(musicOff.get(), true);
  } else if (absent || v == 0) {
    src->volume = 1;
    show(musicOff.get(), false);
    show(musicOn.get(), true);
  }
  src->apply();
}

void SoundController::show(bool audible) {
  if (tc::AudioSource* src = bgMusic.get()) {
    src->volume = audible ? 1.f : 0.f;
    src->apply();
  }
  // Hides one object before showing the other, so the two are not active together.
  if (tc::GameObject* go = (audible ? musicOff : musicOn).get()) go->setActive(false);
  if (tc::GameObject* go = (audible ? musicOn : musicOff).get()) go->setActive(true);
  engine().settings().setInt("Music", audible ? 0 : 1);
}

// mute_Btn makes the music audible and stores 0; unmute_Btn silences it and stores 1.
void SoundController::mute_Btn() { show(true); }
void SoundController::unmute_Btn() { show(false); }

void BackgroundMusic::start() {
  // Looked up by name and allowed to be absent. Only the volume is set here; starting the source
  // is left to others.
  tc::GameObject* go = engine().find("BGSoundFX");
  bgMusic = go ? go->getComponent<tc::AudioSource>() : nullptr;
  tc::AudioSource* src = bgMusic.get();
  if (!src) return;
  tc::Settings& s = engine().settings();
  const int v = s.getInt("Music", 0);
  if (s.hasKey("Music") && v == 1)
    src->volume = 0;
  else if (!s.hasKey("Music") || v == 0)
    src->volume = 1;
  src->apply();
}

// --- first launch

void InitialSoundSettings::awake() {
  tc::Settings& s = engine().settings();
  // A missing key already reads as on in sound_settings, so writing 1 does not change what the
  // switches report.
  if (!s.hasKey("music_on")) s.setInt("music_on", 1);
  if (!s.hasKey("sound_on")) s.setInt("sound_on", 1);
}
