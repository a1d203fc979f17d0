#include "tc/audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tc/files.h"

namespace tc {

namespace {
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Interleaved stereo at `rate` to interleaved stereo at kAudioRate, by linear interpolation.
std::vector<float> toMixRate(const std::vector<float>& in, uint32_t rate) {
  const size_t inFrames = in.size() / 2;
  if (rate == static_cast<uint32_t>(kAudioRate) || inFrames == 0) return in;
  const double ratio = static_cast<double>(rate) / kAudioRate;
  const size_t outFrames = static_cast<size_t>(std::floor(inFrames / ratio));
  std::vector<float> out(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    double src = i * ratio;
    size_t a = static_cast<size_t>(src);
    size_t b = std::min(a + 1, inFrames - 1);
    float t = static_cast<float>(src - a);
    for (int ch = 0; ch < 2; ++ch) out[i * 2 + ch] = in[a * 2 + ch] * (1 - t) + in[b * 2 + ch] * t;
  }
  return out;
}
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

std::shared_ptr<AudioClip> AudioClip::fromWavBytes(const std::vector<uint8_t>& b, std::string name,
                                                   std::string* error) {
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
  std::vector<float> in(inFrames * 2);
  for (size_t i = 0; i < inFrames; ++i)
    for (int ch = 0; ch < 2; ++ch) in[i * 2 + ch] = sampleAt(i, channels == 1 ? 0 : ch);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->samples = toMixRate(in, rate);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadSound(const std::filesystem::path& file, std::string* error,
                                                double streamAboveSeconds) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) {
    if (error) *error = sf_strerror(nullptr);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  const bool usable = info.channels >= 1 && info.channels <= 2 && info.samplerate > 0 && info.frames > 0;
  if (!usable) {
    sf_close(f);
    if (error) *error = "unsupported channel count, rate or an empty file";
    return nullptr;
  }
  if (static_cast<double>(info.frames) / info.samplerate > streamAboveSeconds) {
    clip->streamFile = file;
    clip->streamFrames = info.frames;
    clip->streamRate = info.samplerate;
    sf_close(f);
    return clip;
  }
  std::vector<float> raw(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t got = sf_readf_float(f, raw.data(), info.frames);
  sf_close(f);
  if (got <= 0) {
    if (error) *error = "no sound could be decoded";
    return nullptr;
  }
  std::vector<float> stereo(static_cast<size_t>(got) * 2);
  for (sf_count_t i = 0; i < got; ++i)
    for (int ch = 0; ch < 2; ++ch)
      stereo[static_cast<size_t>(i) * 2 + ch] =
          raw[static_cast<size_t>(i) * info.channels + (info.channels == 1 ? 0 : ch)];
  clip->samples = toMixRate(stereo, static_cast<uint32_t>(info.samplerate));
  return clip;
}

}  // namespace tc
