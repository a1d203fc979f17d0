/*
 * Runs the game's music from one component that is reached through Singleton(). Initialize picks a
 * set, and ExecuteNextBar then hands each set track a random clip and asks for the next bar's
 * timer, which update() restores if it has gone. The bars go on at volume 0 while other music is
 * heard, so changing between set music and rendered pieces is a matter of volume ramps. Rendered
 * pieces alternate between two further tracks, and ambient loops have one of their own. Effects go
 * to the OcSoundData bank on the same object and are dropped while the sound flag is off.
 */
#include "ox_canary.h"

#include <algorithm>

#include "audio_random.h"
#include "core_kit/ox_kit_context.h"
#include "core_kit/ox_time.h"
#include "sound_settings.h"
#include "tc/engine.h"
#include "tc/log.h"

namespace {
// Cleared by onDestroy and by the kit's reset, after which the next Singleton() call sets up an
// engine again.
tc::Ref<OxCanary> gSingleton;
void resetStatics() { gSingleton = nullptr; }
}  // namespace

// Unlike Singleton(), this creates nothing and gives null while there is no engine.
OxCanary* OxCanary::instanceIfAny() {
  Ox::KitContext::check();
  return gSingleton.get();
}

OxCanary& OxCanary::Singleton() {
  Ox::KitContext::onReset(&resetStatics);
  Ox::KitContext::check();
  if (OxCanary* c = gSingleton.get()) return *c;
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* go = e.resources().hasPrefab(kPrefab) ? e.instantiate(kPrefab) : nullptr;
  if (!go) go = e.createObject(kPrefab);  // no music content: a silent engine that still answers
  go->name = "Canary";
  go->setActive(true);
  e.dontDestroyOnLoad(go);
  OxCanary* c = go->getComponent<OxCanary>();
  if (!c) c = go->addComponent<OxCanary>();
  // Must be set before Initialize(), which calls Mute() and SetPosition(); both go through
  // Singleton() and would otherwise start building another engine.
  gSingleton = c;
  c->Initialize();
  return *c;
}

void OxCanary::Initialize() {
  tc::Settings& s = engine().settings();
  _IsMusicEnabled = sound_settings::musicOn(s);
  _IsSoundEnabled = sound_settings::soundOn(s);
  // Sound off is silence from the first frame of the game on.
  sound_settings::applySound(engine());
  // These have to exist before Mute() below, which uses both rendered tracks without a null check.
  RenderedTrack1 = std::make_unique<OcTrack>(TrackType::Emerald, gameObject());
  RenderedTrack2 = std::make_unique<OcTrack>(TrackType::Emerald, gameObject());
  BGAmbientTrack = std::make_unique<OcTrack>(TrackType::Emerald, gameObject());
  fadeOutList.clear();
  std::vector<OcSet*> sets = Sets();
  if (!sets.empty()) {
    // Relies on range() leaving out its upper bound: with 3 sets the index must stay within 0..2.
    // ExecuteNextBar may move on to another set before this one has played a bar.
    currentSet = sets[static_cast<size_t>(audioRandom().range(0, static_cast<int>(sets.size())))];
    ExecuteNextBar();
  }
  // The first bar is already running; it stays silent until a call such as StartMusic raises the
  // tracks.
  Mute();
  SetPosition();
  clipDictionary.clear();
  // When two clips share a name, the later one replaces the earlier.
  for (auto& c : renderedClips)
    if (c) clipDictionary[c->name] = c;
}

void OxCanary::onDestroy() {
  // The timer's callback is bound to this object, so it must not outlive it.
  OxTime::Remove(barCallback());
  if (gSingleton.get() == this) gSingleton = nullptr;
}

// --- switches

bool OxCanary::IsMusicEnabled() { return Singleton()._IsMusicEnabled; }
// Changes the flag alone: the stored setting and the volumes of running tracks stay as they are.
void OxCanary::IsMusicEnabled(bool on) { Singleton()._IsMusicEnabled = on; }
bool OxCanary::IsSoundEnabled() { return Singleton()._IsSoundEnabled; }
void OxCanary::IsSoundEnabled(bool on) { Singleton()._IsSoundEnabled = on; }

void OxCanary::EnableMusic() {
  OxCanary& c = Singleton();
  c.engine().settings().setInt(tMusic, 1);
  c.engine().settings().save();
  c._IsMusicEnabled = true;
  StartMusic();
}

void OxCanary::DisableMusic() {
  OxCanary& c = Singleton();
  Mute();
  c.StopBGMusic();
  c.engine().settings().setInt(tMusic, 0);
  c.engine().settings().save();
  c._IsMusicEnabled = false;
}

void OxCanary::EnableSoundEffects() {
  OxCanary& c = Singleton();
  c.engine().settings().setInt(tSound, 1);
  c.engine().settings().save();
  c._IsSoundEnabled = true;
}

void OxCanary::DisableSoundEffects() {
  OxCanary& c = Singleton();
  c.engine().settings().setInt(tSound, 0);
  c.engine().settings().save();
  c._IsSoundEnabled = false;
}

// Reaches the set tracks only; rendered and ambient tracks have to be ramped separately.
void OxCanary::setTracksVolume(float target, float seconds) {
  for (auto& t : Tracks()) t->SetVolumeTarget(target, seconds);
}

// A time of 0 acts at once and also removes running ramps, which would otherwise raise the volume
// again. The ambient track is not covered, so SetMusicSwitch and DisableMusic also call
// StopBGMusic.
void OxCanary::Mute() {
  OxCanary& c = Singleton();
  c.setTracksVolume(0, 0);
  c.RenderedTrack1->SetVolumeTarget(0, 0);
  c.RenderedTrack2->SetVolumeTarget(0, 0);
}

void OxCanary::Resume() {
  OxCanary& c = Singleton();
  c.setTracksVolume(1, 1);
  c.RenderedTrack1->SetVolumeTarget(1, 0);
  c.RenderedTrack2->SetVolumeTarget(1, 1);
}

void OxCanary::StartMusic() { Singleton().setTracksVolume(1, 5); }
void OxCanary::StopMusic() { Singleton().setTracksVolume(0, 5); }

// Moves only the Ruby and Obsidian layers; the four between them keep their volume. The rendered
// and ambient tracks fade to 0 but are not stopped, so their loops run on unheard.
void OxCanary::crossLayers(float ruby, float obsidian, float seconds) {
  if (!_IsMusicEnabled) return;
  if (OcTrack* t = TrackOf(TrackType::Ruby)) t->SetVolumeTarget(ruby, seconds);
  if (OcTrack* t = TrackOf(TrackType::Obsidian)) t->SetVolumeTarget(obsidian, seconds);
  RenderedTrack1->SetVolumeTarget(0, 3);
  RenderedTrack2->SetVolumeTarget(0, 3);
  BGAmbientTrack->SetVolumeTarget(0, 3);
  // PlayRenderedMusic returns early for the piece named here, so clearing it lets the same piece
  // be started again later.
  currentRenderTrackId = "";
}

// From the calm state, Ruby falls from 1 to 0.3 over 20 s, or 0.035 per second, while Obsidian
// rises by 0.05 per second.
void OxCanary::SwitchToCombat() { crossLayers(0.3f, 1, 20); }
void OxCanary::SwitchToAmbience() { crossLayers(1, 0, 8); }

void OxCanary::PlayLevelMusic() {
  // Noted before the flag is checked, so a level entered with music off still gets its music when
  // the switch is turned on.
  wantedMusic_ = SceneMusic::Sets;
  if (!_IsMusicEnabled) return;
  // The order matters: this ramps all the set tracks to 1 over 5 s, then SwitchToAmbience gives
  // Ruby and Obsidian ramps of their own, and the last line silences Obsidian at once.
  StartMusic();
  SwitchToAmbience();
  // The calm start: the tense layer stays out until the level asks for it.
  if (OcTrack* t = TrackOf(TrackType::Obsidian)) t->SetVolumeTarget(0, 0);
}

void OxCanary::SetMusicSwitch(bool on) {
  OxCanary& c = Singleton();
  if (c._IsMusicEnabled == on) return;  // the popup re-applies its state each time it opens
  c._IsMusicEnabled = on;
  if (!on) {
    Mute();
    c.StopBGMusic();
    return;
  }
  if (c.wantedMusic_ == SceneMusic::Map) {
    // Mute() left the old piece's name in place, and PlayMapMusic would take that as still playing
    // and return.
    c.currentRenderTrackId.clear();
    c.PlayMapMusic();
  } else if (c.wantedMusic_ == SceneMusic::Sets) {
    c.PlayLevelMusic();
  }
}

// --- rendered music

void OxCanary::PlayMapMusic() {
  wantedMusic_ = SceneMusic::Map;
  // While one of the map's pieces is the current one, it plays on instead of being restarted or
  // swapped for another.
  if (std::find(mapMusics.begin(), mapMusics.end(), currentRenderTrackId) != mapMusics.end()) return;
  if (mapMusics.empty()) return;
  PlayRenderedMusic(mapMusics[static_cast<size_t>(audioRandom().range(0, static_cast<int>(mapMusics.size())))], 3, 3);
}

void OxCanary::PlayRenderedMusic(const std::string& trackName) { PlayRenderedMusic(trackName, 3, 3); }
// The single number is the fade-out time; the new piece is at full volume at once.
void OxCanary::PlayRenderedMusic(const std::string& trackName, float fadeOut) {
  PlayRenderedMusic(trackName, 0, fadeOut);
}

void OxCanary::PlayRenderedMusic(const std::string& trackName, float fadeIn, float fadeOut) {
  OxCanary& c = Singleton();
  if (!c._IsMusicEnabled) return;
  // Comes before the same-piece check, so the set music fades out even when the requested piece is
  // already current.
  StopMusic();
  if (c.currentRenderTrackId == trackName) return;
  // Before the first piece RenderedTrack1 stands in as the current track, so that piece plays on
  // RenderedTrack2.
  OcTrack* current = c._RenderedTrack ? c._RenderedTrack : c.RenderedTrack1.get();
  current->FadeOut(fadeOut);
  c.SwitchRenderedTrack();
  // The track taken over may still be fading out an earlier piece, on either of its two sources.
  c._RenderedTrack->StopAll();
  if (auto it = c.clipDictionary.find(trackName); it != c.clipDictionary.end()) {
    c._RenderedTrack->SetAndPlayClip(it->second, true, 0);
    // The ramp starts from the present volume, so it is zeroed first: a fadeIn of 3 then rises by
    // a third per second. The new ramp also replaces the StopAll callback an earlier FadeOut may
    // have left, which would cut this piece off.
    c._RenderedTrack->Volume(0);
    c._RenderedTrack->SetVolumeTarget(1, fadeIn);
  }
  // Recorded even when no clip has that name; the old piece then fades into silence.
  c.currentRenderTrackId = trackName;
}

void OxCanary::SwitchRenderedTrack() {
  OcTrack* current = _RenderedTrack ? _RenderedTrack : RenderedTrack1.get();
  _RenderedTrack = current == RenderedTrack1.get() ? RenderedTrack2.get() : RenderedTrack1.get();
}

// --- ambient

void OxCanary::PlayBGMusic(int zoneID) {
  // Asking again for the current zone leaves its loop running. Zone 3 looks for the clip "BG_Z3".
  if (!_IsMusicEnabled || zoneID == bgMusicId) return;
  bgMusicId = zoneID;
  const std::string name = "BG_Z" + std::to_string(zoneID);
  if (auto it = clipDictionary.find(name); it != clipDictionary.end()) {
    tc::logDebug("Play " + name);
    BGAmbientTrack->SetAndPlayClip(it->second, true, 0);
  }
}

void OxCanary::PlayBGMusic(const std::string& ambientName) {
  tc::logDebug(std::string("IsMusicEnabled ") + (_IsMusicEnabled ? "True" : "False"));
  if (!_IsMusicEnabled) return;
  if (auto it = clipDictionary.find(ambientName); it != clipDictionary.end()) {
    tc::logDebug("PlayBGMusic" + ambientName);
    BGAmbientTrack->SetAndPlayClip(it->second, true, 0);
  }
}

void OxCanary::StopBGMusic() {
  BGAmbientTrack->StopAll();
  // Forgets the zone, so that PlayBGMusic can start the same one again.
  bgMusicId = -1;
}

// --- placement and the sound bank

void OxCanary::SetPosition() {
  OxCanary& c = Singleton();
  if (const tc::Camera* cam = c.engine().mainCamera()) SetPosition(cam->gameObject()->transform().position());
}
void OxCanary::SetPosition(tc::Vec3 position) { Singleton().gameObject()->transform().setPosition(position); }

OcSoundData* OxCanary::SoundEffectData() {
  // The search happens once and a null result is kept too, so a bank added to the object later is
  // not noticed.
  if (!_SoundEffectDataFirstGet) {
    _SoundEffectDataFirstGet = true;
    _SoundEffectData = gameObject()->getComponent<OcSoundData>();
    if (OcSoundData* d = _SoundEffectData.get()) d->Initialize();
  }
  return _SoundEffectData.get();
}

namespace {
tc::Vec2 cameraXY(tc::Engine& e) {
  if (const tc::Camera* cam = e.mainCamera()) {
    tc::Vec3 p = cam->gameObject()->transform().position();
    return {p.x, p.y};
  }
  // Without a main camera, effects are placed at the origin.
  return {0, 0};
}
}  // namespace

tc::AudioSource* OxCanary::PlaySoundEffect(const std::string& name, bool randomPitch) {
  return PlaySoundClips(name, randomPitch);
}

// Gives null when effects are off or there is no bank, so callers must check before using the
// source.
tc::AudioSource* OxCanary::PlaySoundClips(const std::string& name, bool randomPitch) {
  OxCanary& c = Singleton();
  OcSoundData* d = c.SoundEffectData();
  if (!c._IsSoundEnabled || !d) return nullptr;
  return d->PlaySoundById(name, cameraXY(c.engine()), randomPitch);
}

tc::AudioSource* OxCanary::PlaySoundGameClips(const std::string& name, bool randomPitch, float volume) {
  OxCanary& c = Singleton();
  OcSoundData* d = c.SoundEffectData();
  if (!c._IsSoundEnabled || !d) return nullptr;
  return d->PlaySound(name, cameraXY(c.engine()), randomPitch, volume);
}

tc::AudioSource* OxCanary::PlaySoundGameClips(const std::string& name, tc::Vec2 position, bool randomPitch) {
  OxCanary& c = Singleton();
  OcSoundData* d = c.SoundEffectData();
  if (!c._IsSoundEnabled || !d) return nullptr;
  return d->PlaySound(name, position, randomPitch, 1);
}

void OxCanary::FadeAudioOut(tc::AudioSource* audioSource) {
  OxCanary& c = Singleton();
  // With effects off the source is not queued and keeps its volume.
  if (c._IsSoundEnabled && audioSource) c.fadeOutList.emplace_back(audioSource);
}

void OxCanary::update() {
  const float dt = engine().time().deltaTime;
  // Goes from the back, so erasing an entry does not shift those still to be visited.
  for (size_t i = fadeOutList.size(); i-- > 0;) {
    tc::AudioSource* s = fadeOutList[i].get();
    if (!s) {
      fadeOutList.erase(fadeOutList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Falls by 1 per second: a source at 0.5 is silent after half a second. It leaves the list at
    // 0 but is not stopped here.
    s->volume -= dt;
    if (s->volume <= 0) {
      s->volume = 0;
      fadeOutList.erase(fadeOutList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    s->apply();
  }
  if (OcSoundData* d = SoundEffectData()) d->ResetPlayStatus();
  // Dropping every timer (the advertisement wait does) would end the bars for good: the set
  // music picks up again where its current clip is.
  if (currentSet && !OxTime::Singleton().timeDictionary.contains(barCallback())) {
    RecalibrateTimers();
    // RecalibrateTimers adds no timer when the clip has reached the set's length; the next bar is
    // then due at once.
    if (!OxTime::Singleton().timeDictionary.contains(barCallback())) ExecuteNextBar();
  }
}

// --- sets and bars

std::vector<OcSet*> OxCanary::Sets() {
  if (!setsLooked_) {
    setsLooked_ = true;
    for (auto& comp : gameObject()->components())
      if (auto* s = dynamic_cast<OcSet*>(comp.get())) {
        // A set without a length takes the default, since the bar timer needs a real interval.
        if (s->lengthInSeconds == 0) s->lengthInSeconds = defaultSetLength;
        sets_.emplace_back(s);
      }
  }
  std::vector<OcSet*> out;
  // The list of sets is built once, so those destroyed since then are passed over here.
  for (auto& r : sets_)
    if (OcSet* s = r.get()) out.push_back(s);
  return out;
}

const std::vector<std::unique_ptr<OcTrack>>& OxCanary::Tracks() {
  // Made in enum order, so the index equals the type's value; RecalibrateTimers relies on
  // Tracks()[0] being there.
  if (tracks_.empty())
    for (int i = 0; i < kTrackTypeCount; ++i)
      tracks_.push_back(std::make_unique<OcTrack>(static_cast<TrackType>(i), gameObject()));
  return tracks_;
}

OcTrack* OxCanary::TrackOf(TrackType type) {
  for (auto& t : Tracks())
    if (t->type == type) return t.get();
  return nullptr;
}

OcSet* OxCanary::SetOf(SetType type) {
  for (OcSet* s : Sets())
    if (s->type == type) return s;
  return nullptr;
}

const Ox::VoidDelegate& OxCanary::barCallback() {
  if (barCallback_.empty()) barCallback_ = OX_BIND(VoidDelegate, this, &OxCanary::ExecuteNextBar);
  return barCallback_;
}

void OxCanary::AutoChangeToNewSet() {
  OcSet* from = currentSet.get();
  if (!from) return;
  std::vector<OcSet*> candidates;
  if (from->canGoToAllSets) {
    // A type without a set goes in as null, and drawing it keeps the current set. The current set
    // can be drawn as well.
    for (int t = 0; t < kSetTypeCount; ++t) candidates.push_back(SetOf(static_cast<SetType>(t)));
  } else {
    for (SetType t : from->setsToGoTo) candidates.push_back(SetOf(t));
  }
  if (candidates.empty()) return;
  OcSet* next = candidates[static_cast<size_t>(audioRandom().range(0, static_cast<int>(candidates.size())))];
  // The set data is checked when it is loaded; a gap here would only stop the music, so stay.
  if (next) currentSet = next;
}

void OxCanary::ExecuteNextBar() {
  AutoChangeToNewSet();
  OcSet* set = currentSet.get();
  if (!set) return;
  // A track for which the set offers no clip is left alone, so whatever it was playing rings out.
  for (auto& track : Tracks())
    if (const OcSet::OcMiniClip* clip = set->RandomClipForTrack(track->type))
      track->SetAndPlayClip(clip->audioClip, false, 0);
  // Asked for again at each bar, because the next set may have a different length.
  OxTime::Add(TimeSpaceType::System, barCallback(), gameObject(), set->lengthInSeconds, 0);
}

void OxCanary::RecalibrateTimers() {
  OcSet* set = currentSet.get();
  if (!set) return;
  // The Ruby track's clip serves as the clock: at 10 s into a bar of 25.6 s, the next one is due
  // in 15.6 s.
  tc::AudioSource* src = Tracks()[0]->CurrentAudioSource();
  const float remaining = set->lengthInSeconds - (src ? src->time() : 0.f);
  if (remaining > 0) OxTime::Add(TimeSpaceType::System, barCallback(), gameObject(), remaining, 0);
}

std::string OxCanary::trackOfVoice(tc::VoiceId voice) {
  // Answered before any source is compared, so voice 0 never matches a track.
  if (voice == 0) return "";
  auto owns = [voice](const OcTrack* t) {
    return t && ((t->audioSource1 && t->audioSource1->voiceId() == voice) ||
                 (t->audioSource2 && t->audioSource2->voiceId() == voice));
  };
  for (auto& t : Tracks())
    if (owns(t.get())) return trackTypeName(t->type);
  if (owns(RenderedTrack1.get())) return "Rendered1";
  if (owns(RenderedTrack2.get())) return "Rendered2";
  if (owns(BGAmbientTrack.get())) return "Ambient";
  return "";
}
