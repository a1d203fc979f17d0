#include "tc/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tc/files.h"

namespace tc {

namespace {
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, std::string* error) {
  auto data = readFile(file);
  if (!data) {
    if (error) *error = "can not read file";
    return nullptr;
  }
  std::vector<uint8_t> bytes(data->begin(), data->end());
  return fromWavBytes(bytes, file.stem().string(), error);
}

std::shared_ptr<AudioClip> AudioClip::fromWavBytes(const std::vector<uint8_t>& b, std::string name, std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* pcm = nullptr;
  size_t pcmLen = 0;
  for (size_t off = 12; off + 8 <= b.size();) {
    uint32_t len = le32(&b[off + 4]);
    const uint8_t* body = &b[off + 8];
    size_t avail = b.size() - off - 8;
    if (std::memcmp(&b[off], "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
      format = le16(body);
      channels = le16(body + 2);
      rate = le32(body + 4);
      bits = le16(body + 14);
    } else if (std::memcmp(&b[off], "data", 4) == 0) {
      pcm = body;
      pcmLen = std::min<size_t>(len, avail);
    }
    off += 8 + static_cast<size_t>(len) + (len & 1);
  }
  if (!pcm) return fail("no data chunk");
  if (channels < 1 || channels > 2 || rate == 0) return fail("unsupported channel count or rate");
  bool pcm16 = format == 1 && bits == 16;
  bool f32 = format == 3 && bits == 32;
  if (!pcm16 && !f32) return fail("only 16-bit PCM and 32-bit float WAV are supported");
  size_t bytesPerSample = bits / 8;
  size_t inFrames = pcmLen / (bytesPerSample * channels);
  auto sampleAt = [&](size_t frame, int ch) -> float {
    const uint8_t* p = pcm + (frame * channels + ch) * bytesPerSample;
    if (pcm16) return static_cast<int16_t>(le16(p)) / 32768.f;
    float f;
    std::memcpy(&f, p, 4);
    return f;
  };
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  double ratio = static_cast<double>(rate) / kAudioRate;
  size_t outFrames = static_cast<size_t>(std::floor(inFrames / ratio));
  clip->samples.resize(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    double src = i * ratio;
    size_t a = static_cast<size_t>(src);
    size_t bIdx = std::min(a + 1, inFrames - 1);
    float t = static_cast<float>(src - a);
    for (int ch = 0; ch < 2; ++ch) {
      int c = channels == 1 ? 0 : ch;
      clip->samples[i * 2 + ch] = sampleAt(a, c) * (1 - t) + sampleAt(bIdx, c) * t;
    }
  }
  return clip;
}

VoiceId Mixer::play(std::shared_ptr<const AudioClip> clip, VoiceParams p) {
  if (!clip || clip->frames() == 0) return 0;
  std::lock_guard lock(mu_);
  Voice v;
  v.id = next_++;
  v.clip = std::move(clip);
  v.p = p;
  v.pos = std::clamp<int64_t>(static_cast<int64_t>(p.startSeconds * kAudioRate), 0, v.clip->frames() - 1);
  v.delayFrames = static_cast<int64_t>(p.delaySeconds * kAudioRate);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::stop(VoiceId id) {
  std::lock_guard lock(mu_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; }), voices_.end());
}

bool Mixer::isPlaying(VoiceId id) const {
  std::lock_guard lock(mu_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
}

#define TC_WITH_VOICE(id, body)              \
  std::lock_guard lock(mu_);                 \
  for (auto& v : voices_)                    \
    if (v.id == (id)) { body; }

void Mixer::setVolume(VoiceId id, float volume) { TC_WITH_VOICE(id, v.p.volume = volume) }
void Mixer::setPan(VoiceId id, float pan) { TC_WITH_VOICE(id, v.p.pan = std::clamp(pan, -1.f, 1.f)) }
void Mixer::setLoop(VoiceId id, bool loop) { TC_WITH_VOICE(id, v.p.loop = loop) }
void Mixer::setPosition(VoiceId id, double s) {
  TC_WITH_VOICE(id, v.pos = std::clamp<int64_t>(static_cast<int64_t>(s * kAudioRate), 0, v.clip->frames() - 1))
}
#undef TC_WITH_VOICE

std::optional<double> Mixer::position(VoiceId id) const {
  std::lock_guard lock(mu_);
  for (auto& v : voices_)
    if (v.id == id) return static_cast<double>(v.pos) / kAudioRate;
  return std::nullopt;
}

void Mixer::setPaused(bool paused) {
  std::lock_guard lock(mu_);
  paused_ = paused;
}
void Mixer::setMasterVolume(float v) {
  std::lock_guard lock(mu_);
  master_ = std::clamp(v, 0.f, 1.f);
}
float Mixer::masterVolume() const {
  std::lock_guard lock(mu_);
  return master_;
}
size_t Mixer::voiceCount() const {
  std::lock_guard lock(mu_);
  return voices_.size();
}
void Mixer::stopAll() {
  std::lock_guard lock(mu_);
  voices_.clear();
}

void Mixer::render(float* out, int frames) {
  if (out) std::fill(out, out + frames * 2, 0.f);
  std::lock_guard lock(mu_);
  if (paused_) return;
  for (auto& v : voices_) {
    const auto& s = v.clip->samples;
    const int64_t len = v.clip->frames();
    // Equal-power pan keeps a centred sound as loud as before.
    float angle = (v.p.pan + 1) * 0.25f * 3.14159265f;
    float gl = std::cos(angle) * 1.41421356f * v.p.volume * master_;
    float gr = std::sin(angle) * 1.41421356f * v.p.volume * master_;
    int f = 0;
    if (v.delayFrames > 0) {
      int skip = static_cast<int>(std::min<int64_t>(v.delayFrames, frames));
      v.delayFrames -= skip;
      f = skip;
    }
    if (!out) {
      // Silent: only the position moves.
      int64_t n = frames - f;
      v.pos = v.p.loop ? (v.pos + n) % len : std::min(len, v.pos + n);
      continue;
    }
    for (; f < frames; ++f) {
      if (v.pos >= len) {
        if (!v.p.loop) break;
        v.pos = 0;
      }
      out[f * 2] += s[v.pos * 2] * gl;
      out[f * 2 + 1] += s[v.pos * 2 + 1] * gr;
      ++v.pos;
    }
    if (v.pos >= len && v.p.loop) v.pos = 0;
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return !v.p.loop && v.delayFrames <= 0 && v.pos >= v.clip->frames(); }),
                voices_.end());
  if (out)
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace tc
