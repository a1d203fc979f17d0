#pragma once
// Audio clips and a software mixer of our own. A backend either pulls mixed frames
// from it (a sound device) or just lets it advance (headless: sound runs, silently,
// unless a recorder listens, and then it really mixes).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tc {

constexpr int kAudioRate = 48000;
// Clips longer than this are decoded while they play instead of being held whole.
constexpr double kStreamAboveSeconds = 4.0;

struct AudioClip {
  std::string name;
  std::vector<float> samples;  // resident clips: interleaved stereo at kAudioRate

  // Streamed clips: decoded from `streamFile` as they play (any rate, mono or stereo).
  std::filesystem::path streamFile;
  int64_t streamFrames = 0;
  int streamRate = 0;

  bool streamed() const { return !streamFile.empty(); }
  int rate() const { return streamed() ? streamRate : kAudioRate; }
  int64_t frames() const { return streamed() ? streamFrames : static_cast<int64_t>(samples.size() / 2); }
  float length() const { return static_cast<float>(static_cast<double>(frames()) / rate()); }
  size_t memoryBytes() const { return samples.capacity() * sizeof(float); }

  // 16-bit or 32-bit float PCM WAV, mono or stereo, any rate (resampled).
  static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> fromWavBytes(const std::vector<uint8_t>& bytes, std::string name,
                                                 std::string* error = nullptr);
  // Ogg Vorbis (or anything libsndfile reads). Longer than `streamAboveSeconds`: streamed.
  static std::shared_ptr<AudioClip> loadSound(const std::filesystem::path& file, std::string* error = nullptr,
                                              double streamAboveSeconds = kStreamAboveSeconds);
};

using VoiceId = uint64_t;

struct VoiceParams {
  float volume = 1;
  float pan = 0;  // -1 left .. 1 right
  bool loop = false;
  double delaySeconds = 0;
  double startSeconds = 0;
  float pitch = 1;  // playback speed: 2 is an octave up and half as long
};

struct VoiceInfo {
  VoiceId id = 0;
  std::string clip;
  float volume = 1;
  float pan = 0;
  float pitch = 1;
  bool loop = false;
  bool waiting = false;  // still in its delay
  double position = 0;   // seconds within the clip
};

class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  VoiceId play(std::shared_ptr<const AudioClip> clip, VoiceParams p);
  void stop(VoiceId v);
  bool isPlaying(VoiceId v) const;
  void setVolume(VoiceId v, float volume);
  void setPan(VoiceId v, float pan);
  void setLoop(VoiceId v, bool loop);
  void setPitch(VoiceId v, float pitch);
  // Playback position in seconds within the clip; nullopt when the voice is gone.
  std::optional<double> position(VoiceId v) const;
  void setPosition(VoiceId v, double seconds);
  void setPaused(bool paused);
  void setMasterVolume(float v);
  float masterVolume() const;
  size_t voiceCount() const;
  std::vector<VoiceInfo> voices() const;
  void stopAll();
  // Bytes held by the decoders of streamed voices (their buffers; not the codec's own state).
  size_t streamBufferBytes() const;

  // Called with every block of mixed output (stereo, kAudioRate), on the thread that renders.
  // While one is set, render(nullptr, n) mixes for it instead of only advancing.
  using Recorder = std::function<void(const float* frames, int count)>;
  void setRecorder(Recorder r);

  // Mixes `frames` stereo frames into out (may be null to advance silently).
  void render(float* out, int frames);

  // The output stays within ±kCeiling: loud moments are turned down, never clipped.
  static constexpr float kCeiling = 0.89f;  // about -1 dBFS

 private:
  struct Stream;
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams p;
    double pos = 0;  // in clip frames
    int64_t delayFrames = 0;
    std::unique_ptr<Stream> stream;
    bool done = false;
  };
  void mixVoice(Voice& v, float* out, int frames);
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;

  mutable std::mutex mu_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  float master_ = 1;
  bool paused_ = false;
  float limiterGain_ = 1;
  Recorder recorder_;
  std::vector<float> scratch_;
};

// Writes stereo float frames as a 16-bit PCM WAV file; the header is kept up to date after
// every block, so a run that dies still leaves a readable file.
class WavWriter {
 public:
  ~WavWriter();
  bool open(const std::filesystem::path& file, int rate = kAudioRate);
  void write(const float* frames, int count);
  void close();
  bool isOpen() const { return f_ != nullptr; }
  int64_t framesWritten() const { return frames_; }

 private:
  void writeHeader();
  std::FILE* f_ = nullptr;
  int rate_ = kAudioRate;
  int64_t frames_ = 0;
  std::vector<int16_t> pcm_;
};

}  // namespace tc
