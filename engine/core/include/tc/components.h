#pragma once
// The engine's built-in world components: camera, sprites, 2-D colliders, audio sources.
#include <memory>
#include <optional>

#include "tc/audio.h"
#include "tc/object.h"
#include "tc/texture.h"

namespace tc {

class Camera : public Component {
 public:
  float orthographicSize = 6.4f;  // half the visible height in world units
  Color backgroundColor = Color::rgba8(40, 44, 70);

  float aspect() const;
  // Screen pixels (origin top-left) <-> world units.
  Vec3 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec3 world) const;
  float pixelsPerUnit() const;  // screen pixels per world unit

  void awake() override;
  void onDestroy() override;
};

class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  int sortingLayer = 0;
  int sortingOrder = 0;
  bool flipX = false, flipY = false;
  // When set, the sprite is drawn at this size in world units instead of its own.
  std::optional<Vec2> size;
  // When set, only the part inside this world rectangle is drawn (pieces entering the board
  // from above stay hidden until they are inside it).
  std::optional<Rect> clipWorld;
  // Drawn this far (world units) from its object and this much bigger, the object staying
  // where it is: a wobble or a pulse that nothing reading positions or colliders notices.
  Vec2 drawOffset{};
  float drawScale = 1;

  void awake() override;
  void onDestroy() override;
};

class Collider2D : public Component {
 public:
  Vec2 offset{};
  virtual bool overlapPoint(Vec2 world) const = 0;
  void awake() override;
  void onDestroy() override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  bool overlapPoint(Vec2 world) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  bool overlapPoint(Vec2 world) const override;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  float panStereo = 0;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void play();
  void playDelayed(float seconds);
  void playOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);
  void stop();
  bool isPlaying() const;
  // Playback position of the current clip in seconds.
  float time() const;
  void setTime(float seconds);
  // Pushes volume, pan, loop and mute to the playing voice: only when one of them changed since
  // the voice last heard them, and without waiting on the mixer (Mixer::setVoice).
  void apply();
  // The mixer voice of the clip started by play(); 0 when none.
  VoiceId voiceId() const { return voice_; }

  void start() override;
  void update() override { apply(); }
  void onDestroy() override;

 private:
  void started(VoiceId v);
  VoiceId voice_ = 0;
  // What the voice was last told.
  struct Sent {
    float volume = 1, pan = 0, pitch = 1;
    bool loop = false;
    bool operator==(const Sent&) const = default;
  } sent_;
  std::vector<VoiceId> oneShots_;
};

}  // namespace tc
