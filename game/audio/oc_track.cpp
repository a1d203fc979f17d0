/*
 * Plays clips on two audio sources in turn and moves their shared volume over time. SetClip flips
 * to the other source before loading it, so the previous clip keeps sounding. SetVolumeTarget
 * works out a rate and asks OxTime for two callbacks: RunVolumeChange steps the volume and
 * EndVolumeChange lands on the target, then runs the completion callback.
 */
#include "oc_track.h"

#include <algorithm>

#include "core_kit/ox_time.h"
#include "tc/engine.h"

const char* trackTypeName(TrackType t) {
  // Indexed by the enum's value, so the order must match TrackType; a value outside 0..5 gives ""
  // instead of reading past the table.
  static const char* const names[kTrackTypeCount] = {"Ruby", "Topaz", "Emerald", "Sapphire", "Ivory", "Obsidian"};
  const int i = static_cast<int>(t);
  return i >= 0 && i < kTrackTypeCount ? names[i] : "";
}

OcTrack::OcTrack(TrackType t, tc::GameObject* owner) : type(t), owner_(owner) {
  audioSource1 = owner->addComponent<tc::AudioSource>();
  audioSource2 = owner->addComponent<tc::AudioSource>();
}

tc::AudioSource* OcTrack::CurrentAudioSource() const {
  if (tc::AudioSource* s = _currentAudioSource.get()) return s;
  return audioSource1.get();
}

void OcTrack::Volume(float v) {
  _Volume = std::clamp(v, 0.f, 1.f);
  for (tc::AudioSource* s : {audioSource1.get(), audioSource2.get()})
    if (s) {
      // _Volume keeps the unscaled value that ramps work on: 0.5 reaches both sources as 0.35,
      // including the one still ringing out.
      s->volume = _Volume * kMusicLevel;
      s->apply();
    }
}

void OcTrack::Pan(float p) {
  _Pan = std::clamp(p, -1.f, 1.f);
  for (tc::AudioSource* s : {audioSource1.get(), audioSource2.get()})
    if (s) {
      s->panStereo = _Pan;
      s->apply();
    }
}

void OcTrack::SwitchAudioSource() {
  // With nothing current yet, audioSource1 counts as current, so the first clip lands on
  // audioSource2 and the second on audioSource1.
  _currentAudioSource = CurrentAudioSource() == audioSource2.get() ? audioSource1 : audioSource2;
}

void OcTrack::SetClip(std::shared_ptr<tc::AudioClip> audioClip, bool loop) {
  SwitchAudioSource();
  tc::AudioSource* s = CurrentAudioSource();
  if (!s) return;
  s->stop();
  s->loop = loop;
  s->clip = std::move(audioClip);
}

void OcTrack::SetAndPlayClip(std::shared_ptr<tc::AudioClip> audioClip, bool loop, float delay) {
  SetClip(std::move(audioClip), loop);
  tc::AudioSource* s = CurrentAudioSource();
  if (!s || !s->clip) return;
  s->volume = _Volume * kMusicLevel;
  s->panStereo = _Pan;
  if (delay == 0)
    s->play();
  else
    s->playDelayed(delay);
}

void OcTrack::Play() {
  if (tc::AudioSource* s = CurrentAudioSource(); s && s->clip) s->play();
}

void OcTrack::StopAll() {
  for (tc::AudioSource* s : {audioSource1.get(), audioSource2.get()})
    if (s) s->stop();
}

void OcTrack::FadeIn(float time, float startVolume) {
  // Has to come first, because SetVolumeTarget derives its rate from the present volume.
  Volume(startVolume);
  SetVolumeTarget(1, time);
}

void OcTrack::FadeOut(float time) { SetVolumeTarget(0, time, OX_BIND(VoidDelegate, this, &OcTrack::StopAll)); }

void OcTrack::SetVolumeTarget(float target, float timeToChange, const Ox::VoidDelegate& onComplete) {
  volumeTarget = target;
  // Replaces the callback of an unfinished ramp, so a fade-out overtaken by a new ramp no longer
  // stops the sources.
  onChangeComplete = onComplete;
  const Ox::VoidDelegate& run = runDelegate();
  const Ox::VoidDelegate& end = endDelegate();
  if (timeToChange == 0) {
    Volume(target);
    OxTime::Remove(run);
    OxTime::Remove(end);
    return;
  }
  // Going from 1 to 0 in 5 s gives -0.2 per second. The zero case has returned above, which keeps
  // this division valid.
  volumeChangePerSecond = (target - _Volume) / timeToChange;
  OxTime::Add(TimeSpaceType::System, run, owner_.get(), 0, 0);
  OxTime::Add(TimeSpaceType::System, end, owner_.get(), timeToChange, 1);
}

void OcTrack::RunVolumeChange() {
  if (!tc::Engine::hasCurrent()) return;
  Volume(_Volume + volumeChangePerSecond * tc::Engine::current().time().deltaTime);
}

void OcTrack::EndVolumeChange() {
  // Frame steps seldom add up to the exact target, so it is set here.
  Volume(volumeTarget);
  // Taken first: the callback may start another ramp on this track.
  Ox::VoidDelegate done = onChangeComplete;
  OxTime::Remove(runDelegate());
  if (done) done();
}

const Ox::VoidDelegate& OcTrack::runDelegate() {
  if (run_.empty()) run_ = OX_BIND(VoidDelegate, this, &OcTrack::RunVolumeChange);
  return run_;
}

const Ox::VoidDelegate& OcTrack::endDelegate() {
  if (end_.empty()) end_ = OX_BIND(VoidDelegate, this, &OcTrack::EndVolumeChange);
  return end_;
}
