#pragma once
// Audio clips and a software mixer of our own. A backend either pulls mixed frames
// from it (a sound device) or just lets it advance (headless: sound runs, silently).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tc {

constexpr int kAudioRate = 44100;

struct AudioClip {
  std::string name;
  std::vector<float> samples;  // interleaved stereo at kAudioRate
  int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
  float length() const { return static_cast<float>(frames()) / kAudioRate; }
  // 16-bit or 32-bit float PCM WAV, mono or stereo, any rate (resampled).
  static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> fromWavBytes(const std::vector<uint8_t>& bytes, std::string name,
                                                 std::string* error = nullptr);
};

using VoiceId = uint64_t;

struct VoiceParams {
  float volume = 1;
  float pan = 0;          // -1 left .. 1 right
  bool loop = false;
  double delaySeconds = 0;
  double startSeconds = 0;
};

class Mixer {
 public:
  VoiceId play(std::shared_ptr<const AudioClip> clip, VoiceParams p);
  void stop(VoiceId v);
  bool isPlaying(VoiceId v) const;
  void setVolume(VoiceId v, float volume);
  void setPan(VoiceId v, float pan);
  void setLoop(VoiceId v, bool loop);
  // Playback position in seconds within the clip; nullopt when the voice is gone.
  std::optional<double> position(VoiceId v) const;
  void setPosition(VoiceId v, double seconds);
  void setPaused(bool paused);
  void setMasterVolume(float v);
  float masterVolume() const;
  size_t voiceCount() const;
  void stopAll();

  // Mixes `frames` stereo frames into out (may be null to advance silently).
  void render(float* out, int frames);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams p;
    int64_t pos = 0;
    int64_t delayFrames = 0;
  };
  mutable std::mutex mu_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  float master_ = 1;
  bool paused_ = false;
};

}  // namespace tc
