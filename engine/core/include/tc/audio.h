#pragma once
// Audio clips and a software mixer of our own. A backend either pulls mixed frames
// from it (a sound device) or just lets it advance (headless: sound runs, silently,
// unless a recorder listens, and then it really mixes).
#include <atomic>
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
  // Resident clips: interleaved stereo at kAudioRate. A clip waiting to be decoded (below) has
  // none until decode() fills them once, which is why they may change behind a const clip.
  mutable std::vector<float> samples;

  // Streamed clips: decoded from `streamFile` as they play (any rate, mono or stereo).
  std::filesystem::path streamFile;
  int64_t streamFrames = 0;
  int streamRate = 0;

  // Resident clips opened by openSound are decoded from `decodeFile` when first needed: until
  // then only their length is known, so voices keep exact time without any decoding.
  std::filesystem::path decodeFile;
  int64_t decodeFrames = 0;

  bool streamed() const { return !streamFile.empty(); }
  // Its samples can be mixed: held from the start, or decoded by now.
  bool playable() const { return decodeFile.empty() || decoded_.load(std::memory_order_acquire); }
  int rate() const { return streamed() ? streamRate : kAudioRate; }
  int64_t frames() const {
    if (streamed()) return streamFrames;
    return decodeFile.empty() ? static_cast<int64_t>(samples.size() / 2) : decodeFrames;
  }
  float length() const { return static_cast<float>(static_cast<double>(frames()) / rate()); }
  size_t memoryBytes() const { return playable() ? samples.capacity() * sizeof(float) : 0; }
  // Decodes a waiting clip (once; a second thread asking meanwhile waits for the first).
  // True when its samples can be mixed; false when the file could not be decoded (it then
  // stays silent, keeping its length).
  bool decode() const;

  // 16-bit or 32-bit float PCM WAV, mono or stereo, any rate (resampled).
  static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> fromWavBytes(const std::vector<uint8_t>& bytes, std::string name,
                                                 std::string* error = nullptr);
  // Ogg Vorbis (or anything libsndfile reads), decoded now. Longer than `streamAboveSeconds`: streamed.
  static std::shared_ptr<AudioClip> loadSound(const std::filesystem::path& file, std::string* error = nullptr,
                                              double streamAboveSeconds = kStreamAboveSeconds);
  // The same clip, but an Ogg Vorbis file is only looked at (its rate, channels and length come
  // from its pages, no decoder is set up) and a short one is decoded by decode(). Other files,
  // or an Ogg file whose pages do not tell its length, are read as loadSound does.
  static std::shared_ptr<AudioClip> openSound(const std::filesystem::path& file, std::string* error = nullptr,
                                              double streamAboveSeconds = kStreamAboveSeconds);

 private:
  mutable std::mutex decodeMu_;
  mutable std::atomic<bool> decoded_{false};
  mutable bool decodeFailed_ = false;
};

// Rate, channels and length in frames of an Ogg Vorbis file, read from its first and last pages;
// nullopt when it is not one or its last page does not end the stream cleanly.
struct OggVorbisInfo {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
};
std::optional<OggVorbisInfo> peekOggVorbis(const std::filesystem::path& file);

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
  // All four at once, without the lock: queued for the next mix (or the next call that takes
  // the lock, so what any other call sees is in order). From the game's thread only.
  void setVoice(VoiceId v, float volume, float pan, bool loop, float pitch);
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
  // A sound device pulls the mix (the backend says so once it opened one). While neither a
  // device nor a recorder listens, nothing is decoded and no stream is opened: voices only keep
  // time, exactly as they would sounding. Turning either on readies the voices already playing.
  void setDeviceActive(bool active);
  bool audible() const { return device_.load() || recording_.load(); }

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
    bool readied = false;  // its clip was decoded or its stream opened (or that failed)
    bool done = false;
  };
  // Changes from setVoice, in a ring the game's thread fills and whoever holds the lock empties.
  struct VoiceUpdate {
    VoiceId id = 0;
    float volume = 1, pan = 0, pitch = 1;
    bool loop = false;
  };
  static constexpr uint32_t kUpdates = 256;
  void applyQueuedLocked();
  void applyLocked(const VoiceUpdate& u);
  void mixVoice(Voice& v, float* out, int frames);
  // Decodes the clips and opens the streams of the voices playing now (on the caller's thread).
  void readyVoices();
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;

  mutable std::mutex mu_;
  std::vector<Voice> voices_;
  VoiceUpdate updates_[kUpdates];
  std::atomic<uint32_t> updatesIn_{0};   // advanced by the game's thread
  std::atomic<uint32_t> updatesOut_{0};  // advanced under the lock
  VoiceId next_ = 1;
  float master_ = 1;
  bool paused_ = false;
  float limiterGain_ = 1;
  Recorder recorder_;
  std::atomic<bool> device_{false}, recording_{false};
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
