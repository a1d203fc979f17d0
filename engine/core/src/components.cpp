/*
 * Ties cameras, sprites, colliders and audio sources to the engine. The first three list
 * themselves in awake and leave the list in onDestroy. Cameras convert between screen pixels and
 * world units, and colliders test world points. An audio source keeps the id of its main voice and
 * the settings last sent, so that apply can pass later field changes to the mixer.
 */
#include "tc/components.h"

#include "tc/engine.h"

namespace tc {

// --- Camera

void Camera::awake() { engine().registerCamera(this); }
void Camera::onDestroy() { engine().unregisterCamera(this); }

float Camera::aspect() const {
  return engine().screenHeight() > 0 ? static_cast<float>(engine().screenWidth()) / engine().screenHeight() : 1.f;
}

// orthographicSize is half the visible height in world units: at 5, a screen 720 pixels high gives
// 720 / 10 = 72 pixels per unit.
float Camera::pixelsPerUnit() const { return engine().screenHeight() / (2 * orthographicSize); }

Vec3 Camera::screenToWorld(Vec2 s) const {
  float ppu = pixelsPerUnit();
  Vec3 c = gameObject()->transform().position();
  return {c.x + (s.x - engine().screenWidth() * 0.5f) / ppu, c.y + (engine().screenHeight() * 0.5f - s.y) / ppu, 0};
}

Vec2 Camera::worldToScreen(Vec3 w) const {
  float ppu = pixelsPerUnit();
  Vec3 c = gameObject()->transform().position();
  return {engine().screenWidth() * 0.5f + (w.x - c.x) * ppu, engine().screenHeight() * 0.5f - (w.y - c.y) * ppu};
}

// --- SpriteRenderer

void SpriteRenderer::awake() { engine().registerSprite(this); }
void SpriteRenderer::onDestroy() { engine().unregisterSprite(this); }

// --- Colliders

void Collider2D::awake() { engine().registerCollider(this); }
void Collider2D::onDestroy() { engine().unregisterCollider(this); }

bool BoxCollider2D::overlapPoint(Vec2 world) const {
  // Bringing the point into the box's own space takes care of rotation and scale.
  Vec2 local = gameObject()->transform().localToWorld().inverse().apply(world) - offset;
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

bool CircleCollider2D::overlapPoint(Vec2 world) const {
  const Transform& t = gameObject()->transform();
  Vec3 s = t.lossyScale();
  // Uneven scale does not make an ellipse: the larger axis decides, so radius 1 at scale (2, 3)
  // reaches 3.
  float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
  Vec2 c = t.localToWorld().apply(offset);
  return (world - c).length() <= r;
}

// --- AudioSource

void AudioSource::start() {
  if (playOnAwake) play();
}

void AudioSource::play() {
  stop();
  if (!clip) return;
  started(engine().mixer().play(clip, {mute ? 0.f : volume, panStereo, loop, 0, 0, pitch}));
}

void AudioSource::playDelayed(float seconds) {
  stop();
  if (!clip) return;
  started(engine().mixer().play(clip, {mute ? 0.f : volume, panStereo, loop, seconds, 0, pitch}));
}

void AudioSource::started(VoiceId v) {
  voice_ = v;
  // Matches what play has just sent, so apply stays quiet until a field changes.
  sent_ = {mute ? 0.f : volume, panStereo, pitch, loop};
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c) return;
  auto& m = engine().mixer();
  // Finished one-shots are dropped here, or the list would grow with each sound.
  std::erase_if(oneShots_, [&](VoiceId v) { return !m.isPlaying(v); });
  oneShots_.push_back(m.play(std::move(c), {mute ? 0.f : volume * volumeScale, panStereo, false, 0, 0, pitch}));
}

void AudioSource::stop() {
  if (voice_) engine().mixer().stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && engine().mixer().isPlaying(voice_); }

float AudioSource::time() const {
  if (!voice_) return 0;
  auto p = engine().mixer().position(voice_);
  return p ? static_cast<float>(*p) : 0.f;
}

void AudioSource::setTime(float seconds) {
  if (voice_) engine().mixer().setPosition(voice_, seconds);
}

void AudioSource::apply() {
  if (!voice_) return;
  const Sent now{mute ? 0.f : volume, panStereo, pitch, loop};
  if (now == sent_) return;
  sent_ = now;
  engine().mixer().setVoice(voice_, now.volume, now.pan, now.loop, now.pitch);
}

void AudioSource::onDestroy() {
  stop();
  // stop() ends the main voice only, so one-shots play on until they finish or the component is
  // destroyed.
  for (VoiceId v : oneShots_) engine().mixer().stop(v);
  oneShots_.clear();
}

}  // namespace tc
